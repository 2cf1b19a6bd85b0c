// File > FileOpen (Ctrl+O) and Setup > Backup (Ctrl+B) in the real viewer, cancelled at their
// first dialog: the recording that was playing plays on from where it stood, a paused one stays
// paused at its frame. A folder chosen after all still stops and resets the viewer.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/app_shell.h"
#include "app/viewer.h"
#include "kernel/control_block.h"
#include "library/recording_library.h"
#include "player/playback_channel.h"
#include "player/playback_controller.h"
#include "ui/dialog_family.h"
#include "ui/main_window.h"
#include "ui/show_centered.h"
#include "viewer_harness.h"

using namespace korvane;

namespace {
const QString kSamples = QStringLiteral(KORVANE_SAMPLES_DIR);

enum class Command { Open, Backup };

struct CancelCase {
    const char* name;
    Command command;
    bool playing;   // playing when the command comes (else paused)
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

// Closes the next modal dialog with Cancel (reject), as Escape would.
void CancelNextDialog()
{
    QTimer::singleShot(0, [] {
        QTimer* look = new QTimer;
        look->setInterval(20);
        QObject::connect(look, &QTimer::timeout, [look] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* d = qobject_cast<QDialog*>(modal)) {
                    d->reject();
                    look->deleteLater();
                    look->stop();
                }
            }
        });
        look->start();
    });
}

class CancelledCommand : public ::testing::TestWithParam<CancelCase> {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(kSamples + QStringLiteral("/20250614080000.MP4")))
            GTEST_SKIP() << "the sample card is made by the samples target";
    }
};
} // namespace

TEST_P(CancelledCommand, LeavesPlaybackAsItWas)
{
    const CancelCase& c = GetParam();
    ViewerHarness v(kSamples);
    ASSERT_TRUE(v.WaitForThumbnails());
    PlaybackController& p = v.player();
    v.DoubleClick(v.NormalCell(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.State() == PlayState::Playing && v.shell().Busy().IsIdle(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadPosition(*p.Current()) > 20'000'000; }, 5000));   // 2 s in
    if (!c.playing) {
        p.Pause();
        QTest::qWait(400);
    }
    const std::int64_t before = ReadPosition(*p.Current());
    const pid_t kernel = p.Current()->kernelPid;

    if (c.command == Command::Open) {
        CancelNextDialog();
        v.window().miOpen->trigger();
    } else {
        // The backup's own dialog goes through the dialog runner: answered with Cancel.
        SetDialogRunner([](QDialog&) { return 2; });
        v.window().miBackup->trigger();
        SetDialogRunner([](QDialog&) { return 1; });
    }

    EXPECT_EQ(p.State(), c.playing ? PlayState::Playing : PlayState::Paused);
    EXPECT_EQ(p.Current()->kernelPid, kernel);
    EXPECT_TRUE(p.Current()->ref.IsValid());
    if (c.playing) {
        // It goes on from where it stood, not from the start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ReadPosition(*p.Current()) > before + 3'000'000; }, 5000));
        EXPECT_GE(ReadPosition(*p.Current()), before);
    } else {
        QTest::qWait(400);
        EXPECT_EQ(ReadPosition(*p.Current()), before);
        EXPECT_EQ(p.State(), PlayState::Paused);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CancelledCommand, ::testing::Values(
    CancelCase{"OpenWhilePlaying", Command::Open, true},
    CancelCase{"OpenWhilePaused", Command::Open, false},
    CancelCase{"BackupWhilePlaying", Command::Backup, true},
    CancelCase{"BackupWhilePaused", Command::Backup, false}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// Going ahead is unchanged: a folder chosen in FileOpen stops playback and resets the viewer.
TEST(ChosenFolder, StopsPlaybackAndResetsTheViewer)
{
    if (!QFileInfo::exists(kSamples + QStringLiteral("/20250614080000.MP4")))
        GTEST_SKIP() << "the sample card is made by the samples target";
    QTemporaryDir other;
    ViewerHarness v(kSamples);
    ASSERT_TRUE(v.WaitForThumbnails());
    PlaybackController& p = v.player();
    v.DoubleClick(v.NormalCell(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.State() == PlayState::Playing && v.shell().Busy().IsIdle(); }, 10000));
    QTimer::singleShot(0, [&] {
        QTimer* look = new QTimer;
        look->setInterval(20);
        QObject::connect(look, &QTimer::timeout, [look, &other] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                look->stop();
                look->deleteLater();
                d->setDirectory(other.path());
                static_cast<QDialog*>(d)->accept();
            }
        });
        look->start();
    });
    v.window().miOpen->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.shell().Busy().IsIdle(); }, 8000));
    EXPECT_EQ(p.State(), PlayState::Stopped);
    EXPECT_FALSE(p.Current()->ref.IsValid());
    EXPECT_EQ(v.viewer().Library().Catalogue().recordingFolder, other.path());
}
