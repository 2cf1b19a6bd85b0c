// The real viewer playing another camera's moment of two channels: the front in the video panel,
// the rear in an inset over it, each in a real kernel, kept in step through pause, seek, a swap
// by click (the sound goes with it), the rear's early end and the rear kernel's death.
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QDir>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>
#include <cstdio>
#include <cstdlib>

#include "app/app_shell.h"
#include "app/transport_hookup.h"
#include "app/viewer.h"
#include "library/thumbnail_cell.h"
#include "kernel/moment_slots.h"
#include "platform/child_process.h"
#include "player/partner_preparation.h"
#include "player/frame_step.h"
#include "player/frame_timing.h"
#include "player/moment_channels.h"
#include "player/playback_channel.h"
#include "player/playback_controller.h"
#include "player/transport_keys.h"
#include "ui/main_window.h"
#include "ui/text_catalogue.h"
#include "ui/text_tables.h"
#include "frame_code.h"
#include "kernel/kernel_slot.h"
#include "viewer_harness.h"

using namespace korvane;

namespace {
const QString kMoment = QStringLiteral(KORVANE_PLAYER_FIXTURES "/moment");
const QString kMoments = QStringLiteral(KORVANE_PLAYER_FIXTURES "/moments");
constexpr double kFrame = 10000000.0 / 30;
constexpr std::int64_t kSecond = 10000000;

class ViewerMoment : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the X display of the test script";
    }
    // Opens the moment and waits until both channels play.
    void PlayMoment(ViewerHarness& v)
    {
        ASSERT_TRUE(v.WaitForThumbnails());
        v.DoubleClick(v.NormalCell(0));
        PlaybackController& p = v.player();
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.State() == PlayState::Playing && v.shell().Busy().IsIdle(); }, 10000));
        MomentChannels& others = v.viewer().OtherChannels();
        ASSERT_EQ(others.Count(), 1);
        ASSERT_EQ(others.Letter(0), QLatin1Char('R'));
        ASSERT_TRUE(QTest::qWaitFor([&] { return others.Inset(0)->isVisible(); }, 10000));
    }
    // The rear's drift from the front's instant, from both kernels' reports taken for one instant.
    static std::int64_t Drift(ViewerHarness& v)
    {
        MomentChannels& others = v.viewer().OtherChannels();
        const uint32_t now = SlotClockMs();
        const std::int64_t main = PositionAt(*v.player().Current(), now);
        return PositionAt(others.Client(0), now) - (main - others.Lead(0));
    }
    // The frame numbers the front's panel and the rear's inset show in one capture of the screen
    // (the fixtures carry them in a strip across the middle); false when either cannot be read.
    static bool ShownFrames(ViewerHarness& v, int& front, int& rear)
    {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const auto onScreen = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
        const auto f = bench::ReadFrameCode(
            screen, bench::FittedPicture(onScreen(v.player().Current()->panel), QSize(640, 360)));
        const auto r = bench::ReadFrameCode(
            screen, bench::FittedPicture(onScreen(v.viewer().OtherChannels().Inset(0)), QSize(320, 180)));
        if (!f || !r)
            return false;
        front = *f;
        rear = *r;
        return true;
    }
};
} // namespace

TEST_F(ViewerMoment, TheRearPlaysInAnInsetInStepWithTheFront)
{
    ViewerHarness v(kMoment);
    PlayMoment(v);
    ASSERT_FALSE(HasFatalFailure());
    MomentChannels& others = v.viewer().OtherChannels();
    // Named a second later: it starts a second after the front.
    EXPECT_EQ(others.Lead(0), kSecond);
    // A quarter of the panel's width, in its lower right corner.
    const QRect full = v.window().plVCR2->geometry();
    const QRect inset = others.Inset(0)->geometry();
    EXPECT_EQ(inset.width(), full.width() / 4);
    EXPECT_EQ(inset.right(), full.right());
    EXPECT_EQ(inset.bottom(), full.bottom());
    // Once the front passes the rear's start, the rear runs and follows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadPosition(*v.player().Current()) > 2 * kSecond; }, 8000));
    // A rear that became ready late is brought to the front's instant first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::llabs(Drift(v)) <= 2 * kFrame; }, 5000)) << Drift(v);
    std::int64_t worst = 0;
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(50);
        worst = std::max<std::int64_t>(worst, std::llabs(Drift(v)));
    }
    RecordProperty("largest_drift_frames", QString::number(double(worst) / kFrame, 'f', 2).toStdString());
    std::fprintf(stderr, "largest drift over 1 s of play: %.2f frames\n", double(worst) / kFrame);
    EXPECT_LE(double(worst), 4 * kFrame);   // a loaded machine may hold up a kernel for a while
    // What the screen shows agrees: the rear's picture is the front's, 30 frames (its second's
    // lead) earlier. Each kernel draws on its own, so a capture may fall between the two drawings
    // of one instant, and a kernel held up by a busy machine shows a picture late: half of the
    // captures at least show the two within a frame.
    std::vector<int> shownDrift;
    for (int i = 0; i < 30 && ReadPosition(*v.player().Current()) < 47 * kSecond / 10; ++i) {
        int front = 0, rear = 0;
        if (ShownFrames(v, front, rear))
            shownDrift.push_back(std::abs(front - 30 - rear));
        QTest::qWait(40);
    }
    ASSERT_GE(shownDrift.size(), 5u) << "the frame numbers could not be read from the screen";
    std::sort(shownDrift.begin(), shownDrift.end());
    std::fprintf(stderr, "frames on screen: %zu reads, median %d, largest %d frames apart\n",
                 shownDrift.size(), shownDrift[shownDrift.size() / 2], shownDrift.back());
    EXPECT_LE(shownDrift[shownDrift.size() / 2], 1);

    // Paused, a seek of the front takes the rear to the same instant, to the frame.
    v.player().Pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return others.Client(0).slot->graphState.load() == 1; }, 5000));
    RequestSeek(*v.player().Current(), 25000000);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::llabs(ReadPosition(*v.player().Current()) - 25000000) <= kFrame &&
               std::llabs(ReadPosition(others.Client(0)) - 15000000) <= kFrame;
    }, 5000)) << ReadPosition(others.Client(0));

    // Past the rear's end (it ends a second before the front): it holds its last frame.
    RequestSeek(*v.player().Current(), 55000000);
    const std::int64_t rearEnd = others.Client(0).duration;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::llabs(ReadPosition(others.Client(0)) - (rearEnd - std::int64_t(kFrame))) <= 2 * kFrame;
    }, 5000)) << ReadPosition(others.Client(0)) << " of " << rearEnd;
    EXPECT_TRUE(others.Inset(0)->isVisible());
}

TEST_F(ViewerMoment, AClickSwapsTheInsetWithTheMainPanelAndTheSetupItemHidesIt)
{
    ViewerHarness v(kMoment);
    PlayMoment(v);
    ASSERT_FALSE(HasFatalFailure());
    MomentChannels& others = v.viewer().OtherChannels();
    QWidget* mainPanel = v.player().Current()->panel;
    const QRect full = mainPanel->geometry();
    const QRect small = others.Inset(0)->geometry();
    // Both channels record a tone; only the one in the whole panel is heard, as its kernel reports.
    const KernelSlot& front = *v.player().Current()->slot;
    const KernelSlot& rearSlot = *others.Client(0).slot;
    const auto heard = [&](const KernelSlot& loud, const KernelSlot& silent) {
        return QTest::qWaitFor([&] {
            return loud.audioOutput.load() == uint8_t(AudioOutput::Heard) &&
                   silent.audioOutput.load() == uint8_t(AudioOutput::Silenced);
        }, 3000);
    };
    EXPECT_TRUE(heard(front, rearSlot)) << int(front.audioOutput.load()) << int(rearSlot.audioOutput.load());
    QTest::mouseClick(others.Inset(0), Qt::LeftButton);
    EXPECT_EQ(others.Swapped(), 0);
    EXPECT_EQ(others.Inset(0)->geometry(), full);
    EXPECT_EQ(mainPanel->geometry(), small);
    EXPECT_TRUE(heard(rearSlot, front)) << int(front.audioOutput.load()) << int(rearSlot.audioOutput.load());
    QTest::mouseClick(mainPanel, Qt::LeftButton);   // the main channel, small now: back again
    EXPECT_EQ(others.Swapped(), -1);
    EXPECT_EQ(mainPanel->geometry(), full);
    EXPECT_EQ(others.Inset(0)->geometry(), small);
    EXPECT_TRUE(heard(front, rearSlot)) << int(front.audioOutput.load()) << int(rearSlot.audioOutput.load());

    // Setup > "Show other channels" (checked at first) lets the rear go and brings it back.
    ASSERT_TRUE(v.window().miOtherChannels->isChecked());
    EXPECT_EQ(v.window().miOtherChannels->text(), CatalogueText(keys::kOtherChannelsMenu));
    QWidget* inset = others.Inset(0);
    const pid_t rear = others.Client(0).kernelPid;
    v.window().miOtherChannels->trigger();
    EXPECT_EQ(others.Count(), 0);
    EXPECT_FALSE(inset->isVisible());
    EXPECT_TRUE(platform::WaitChildEnded(rear, 5000));
    EXPECT_EQ(v.player().State(), PlayState::Playing);
    v.window().miOtherChannels->trigger();
    ASSERT_EQ(others.Count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inset->isVisible(); }, 10000));
}

TEST_F(ViewerMoment, ADyingRearKernelIsReportedAndTheFrontPlaysOn)
{
    ViewerHarness v(kMoment);
    PlayMoment(v);
    ASSERT_FALSE(HasFatalFailure());
    MomentChannels& others = v.viewer().OtherChannels();
    int lost = 0;
    QObject::connect(&others, &MomentChannels::channelLost, [&](QChar letter, const QString&) {
        lost += letter == QLatin1Char('R');
    });
    ASSERT_TRUE(platform::EndChild(others.Client(0).kernelPid, true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lost == 1; }, 5000));
    EXPECT_TRUE(others.Lost(0));
    EXPECT_FALSE(others.Inset(0)->isVisible());
    EXPECT_TRUE(v.window().stSystem->currentMessage().startsWith(CatalogueText(keys::kChannelLost)));
    EXPECT_TRUE(v.messages.isEmpty());   // no box: the front plays on
    EXPECT_EQ(v.player().State(), PlayState::Playing);
    const std::int64_t before = ReadPosition(*v.player().Current());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadPosition(*v.player().Current()) > before + 3000000; }, 5000));
}

TEST_F(ViewerMoment, ASnapshotSavesTheFrameOfEveryChannelShown)
{
    QTemporaryDir pictures;
    qputenv("XDG_PICTURES_DIR", pictures.path().toUtf8());
    ViewerHarness v(kMoment);
    PlayMoment(v);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadPosition(*v.player().Current()) > 2 * kSecond; }, 8000));
    v.player().Pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::llabs(Drift(v)) <= kFrame; }, 5000));
    v.window().miSnapshot->trigger();
    const QDir folder(pictures.path() + QStringLiteral("/Korvane"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return folder.entryList({QStringLiteral("*.png")}).size() == 2; }, 20000))
        << folder.entryList().join(QLatin1Char(' ')).toStdString();
    const QStringList front = folder.entryList({QStringLiteral("20250301_130000_NF_F_*.png")});
    const QStringList rear = folder.entryList({QStringLiteral("20250301_130000_NF_R_*.png")});
    ASSERT_EQ(front.size(), 1);
    ASSERT_EQ(rear.size(), 1);
    // Each at its own recording's size.
    EXPECT_EQ(QImage(folder.filePath(front[0])).size(), QSize(640, 360));
    EXPECT_EQ(QImage(folder.filePath(rear[0])).size(), QSize(320, 180));
    qunsetenv("XDG_PICTURES_DIR");
}

TEST_F(ViewerMoment, FrameStepsOfTheFrontTakeTheRearAlongFrameByFrame)
{
    ViewerHarness v(kMoment);
    PlayMoment(v);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadPosition(*v.player().Current()) > 2 * kSecond; }, 8000));
    v.player().Pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::llabs(Drift(v)) <= kFrame; }, 5000)) << Drift(v);
    MomentChannels& others = v.viewer().OtherChannels();
    for (Qt::Key key : {Qt::Key_Period, Qt::Key_Period, Qt::Key_Period, Qt::Key_Comma}) {
        const std::int64_t front = ReadPosition(*v.player().Current());
        QTest::keyClick(static_cast<QWidget*>(v.window().mmDummy), key);
        const std::int64_t step = key == Qt::Key_Period ? 1 : -1;
        // The front lands on the next (or previous) frame, and the rear on the same instant. A
        // pause may have stopped the front between two frames' starts: the frame shown counts.
        const std::int64_t frontFrame = FrameIndexAt(front, kFrame);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return FrameIndexAt(ReadPosition(*v.player().Current()), kFrame) == frontFrame + step &&
                   std::llabs(Drift(v)) <= kFrame;
        }, 5000)) << "front " << front << " -> " << ReadPosition(*v.player().Current()) << " rear "
                  << ReadPosition(others.Client(0));
    }
    EXPECT_EQ(v.player().State(), PlayState::Paused);
    EXPECT_EQ(others.Client(0).slot->graphState.load(), 1);   // paused with the front
}

// Paused while it plays, the picture is the frame the renderer held for the next clock tick:
// the first period after the pause shows the frame after that one, not the same picture again.
TEST_F(ViewerMoment, TheFirstPeriodAfterAPauseShowsTheNextFrame)
{
    ViewerHarness v(kMoment);
    PlayMoment(v);
    ASSERT_FALSE(HasFatalFailure());
    PlaybackController& p = v.player();
    QWidget* keys = v.window().mmDummy;
    const auto shown = [&]() -> std::optional<int> {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QWidget* panel = p.Current()->panel;
        return bench::ReadFrameCode(
            screen, bench::FittedPicture(QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size()), QSize(640, 360)));
    };
    // The picture holds the same readable frame for 300 ms.
    const auto still = [&](int& frame) {
        return QTest::qWaitFor([&] {
            const std::optional<int> a = shown();
            QTest::qWait(300);
            const std::optional<int> b = shown();
            if (!a || a != b)
                return false;
            frame = *a;
            return true;
        }, 5000);
    };
    FrameStepper& stepper = v.shell().transport()->Keys().Stepper();
    // Paused at three moments of the recording, from playing each time.
    p.Pause();
    for (const int playMs : {700, 1300, 2100}) {
        QTest::keyClick(keys, Qt::Key_Home);
        QTest::keyClick(keys, Qt::Key_Space);
        ASSERT_EQ(p.State(), PlayState::Playing);
        QTest::qWait(playMs);
        QTest::keyClick(keys, Qt::Key_Space);
        ASSERT_EQ(p.State(), PlayState::Paused);
        int paused = -1;
        ASSERT_TRUE(still(paused)) << "after " << playMs << " ms";
        QTest::keyClick(keys, Qt::Key_Period);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !stepper.Busy(); }, 5000));
        int stepped = -1;
        ASSERT_TRUE(still(stepped));
        EXPECT_EQ(stepped, paused + 1) << "after " << playMs << " ms of play";
        EXPECT_EQ(FrameIndexAt(ReadPosition(*p.Current()), kFrame), stepped);
        // And back: the frame paused on.
        QTest::keyClick(keys, Qt::Key_Comma);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !stepper.Busy(); }, 5000));
        int back = -1;
        ASSERT_TRUE(still(back));
        EXPECT_EQ(back, paused);
    }
}

TEST_F(ViewerMoment, ContinuousPlayPreparesTheNextMomentsChannelsAndTakesThemAtTheSwitch)
{
    ViewerHarness v(kMoments);
    PlayMoment(v);
    ASSERT_FALSE(HasFatalFailure());
    MomentChannels& others = v.viewer().OtherChannels();
    PlaybackController& p = v.player();
    const RecordingRef first = p.Current()->ref;
    const int nextSet = p.Current()->partner->id;
    // With the next recording prepared, its rear is launched too: in the prepared set, silent,
    // ready before the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.Partner().Prepared().IsValid() && others.PreparedCount() == 1; }, 5000));
    const KernelClient& next = others.PreparedClient(0);
    EXPECT_EQ(next.id, MomentSlotId(nextSet, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return next.slot->ready.load() == 1; }, 10000));
    EXPECT_EQ(next.slot->audioOutput.load(), uint8_t(AudioOutput::Silenced));
    const pid_t pid = next.kernelPid;
    EXPECT_EQ(others.Client(0).id, MomentSlotId(nextSet == 1 ? 0 : 1, 1));

    // The switch takes that kernel as it is and plays it with the new front.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(p.Current()->ref == first) && p.State() == PlayState::Playing; }, 10000));
    ASSERT_EQ(others.Count(), 1);
    EXPECT_EQ(others.PreparedCount(), 0);
    EXPECT_EQ(others.Client(0).kernelPid, pid);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return others.Inset(0)->isVisible() && others.Client(0).slot->graphState.load() == ToSlot(GraphState::Running);
    }, 3000));
    EXPECT_EQ(others.Client(0).slot->audioOutput.load(), uint8_t(AudioOutput::Silenced));
    // And in step with it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::llabs(Drift(v)) <= 2 * kFrame; }, 3000)) << Drift(v);
}

TEST_F(ViewerMoment, ASwapStillInPlaceAtTheSwitchLeavesEveryPanelWholeAndTheNextFrontHeard)
{
    ViewerHarness v(kMoments);
    PlayMoment(v);
    ASSERT_FALSE(HasFatalFailure());
    MomentChannels& others = v.viewer().OtherChannels();
    PlaybackController& p = v.player();
    const RecordingRef first = p.Current()->ref;
    QWidget* firstPanel = p.Current()->panel;
    const QRect full = firstPanel->geometry();
    QTest::mouseClick(others.Inset(0), Qt::LeftButton);
    ASSERT_EQ(others.Swapped(), 0);
    ASSERT_EQ(firstPanel->geometry().width(), full.width() / 4);
    // Continuous play goes on into the next moment with the rear still in the whole panel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(p.Current()->ref == first) && p.State() == PlayState::Playing; }, 10000));
    EXPECT_EQ(others.Swapped(), -1);
    EXPECT_EQ(firstPanel->geometry(), full);   // the panel made small is whole again
    EXPECT_EQ(p.Current()->panel->geometry(), full);
    ASSERT_EQ(others.Count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return others.Inset(0)->isVisible(); }, 3000));
    EXPECT_EQ(others.Inset(0)->geometry().width(), full.width() / 4);
    // The new front is heard, its rear is not.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return p.Current()->slot->audioOutput.load() == uint8_t(AudioOutput::Heard) &&
               others.Client(0).slot->audioOutput.load() == uint8_t(AudioOutput::Silenced);
    }, 3000)) << int(p.Current()->slot->audioOutput.load());
}
