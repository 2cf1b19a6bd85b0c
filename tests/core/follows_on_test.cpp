// The one rule of which recording follows on from which, over the camera's own names and the
// other cameras' forms.
#include <gtest/gtest.h>

#include "core/follows_on.h"

using namespace korvane;

namespace {

struct FollowCase {
    const char* previous;
    double previousSeconds;
    const char* next;
    bool follows;
};

class FollowsOnTable : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowsOnTable, JudgesByFamilyGroupChannelFolderAndTheEndOfThePredecessor)
{
    const FollowCase& c = GetParam();
    EXPECT_EQ(FollowsOn(QString::fromUtf8(c.previous), c.previousSeconds, QString::fromUtf8(c.next)), c.follows)
        << c.previous << " -> " << c.next;
}

INSTANTIATE_TEST_SUITE_P(
    Names, FollowsOnTable,
    ::testing::Values(
        // The camera's own names: a minute apart, a second either way, same prefix.
        FollowCase{"20230101120000.MP4", -1, "20230101120100.MP4", true},
        FollowCase{"20230101120000.MP4", -1, "20230101120101.MP4", true},
        FollowCase{"20230101120000.MP4", 60.0, "20230101120059.mp4", true},
        FollowCase{"20230101125900.MP4", -1, "20230101130000.MP4", true},
        FollowCase{"20231231235930.MP4", -1, "20240101000030.MP4", true},
        FollowCase{"20230101120000.MP4", -1, "20230101120200.MP4", false},
        FollowCase{"20230101120000.MP4", -1, "G20230101120100.MP4", false},
        FollowCase{"G20230101120000.MP4", -1, "G20230101120100.MP4", true},
        FollowCase{"20230101120100.MP4", -1, "20230101120000.MP4", false},
        FollowCase{"20230101120000.MP4", -1, "20230101120000.MP4", false},
        // A shorter recording (cut at power off) is followed at its own end; the camera's own
        // names also at the next minute of their grid, and at nothing between.
        FollowCase{"20230101120000.MP4", 20.0, "20230101120021.MP4", true},
        FollowCase{"20230101120000.MP4", 20.0, "20230101120100.MP4", true},
        FollowCase{"20230101120000.MP4", 20.0, "20230101120040.MP4", false},
        FollowCase{"20230101120000.MP4", 20.0, "20230101120200.MP4", false},
        FollowCase{"20230101120059.MP4", -1, "20230101120100.MP4", false},
        FollowCase{"oc/20230101_120000_NF.mp4", 20.0, "oc/20230101_120100_NF.mp4", false},
        FollowCase{"oc/20230101_120000_NF.mp4", 20.0, "oc/20230101_120020_NF.mp4", true},
        // Other forms: the length decides, the channel, group and folder must agree.
        FollowCase{"oc/20230101_120000_NF.mp4", 60.0, "oc/20230101_120100_NF.mp4", true},
        FollowCase{"oc/20230101_120000_NF.mp4", 60.0, "oc/20230101_120100_NR.mp4", false},
        FollowCase{"oc/20230101_120000_NF.mp4", 60.0, "oc/20230101_120100_EF.mp4", false},
        FollowCase{"oc/20230101_120000_NF.mp4", 180.0, "oc/20230101_120300_NF.mp4", true},
        FollowCase{"DCIM/Movie/2023_0101_120000_0001F.MP4", 60.0, "DCIM/Movie/2023_0101_120100_0002F.MP4", true},
        FollowCase{"DCIM/Movie/2023_0101_120000_0001F.MP4", 60.0, "DCIM/Movie/RO/2023_0101_120100_0002F.MP4", false},
        FollowCase{"RecentClips/2023-01-01_12-00-00-front.mp4", 60.0, "RecentClips/2023-01-01_12-01-00-front.mp4", true},
        FollowCase{"SavedClips/2023-01-01_12-05-00/2023-01-01_12-00-00-front.mp4", 60.0,
                   "SavedClips/2023-01-01_12-09-00/2023-01-01_12-01-00-front.mp4", false},
        FollowCase{"front_norm/2023_01_01_120000_00_F.MP4", 60.0, "front_norm/2023_01_01_120100_00_F.MP4", true},
        FollowCase{"x/20230101_120000_NF.mp4", 60.0, "x/notes.txt", false},
        FollowCase{"x/20230101_120000_NF.mp4", std::nan(""), "x/20230101_120100_NF.mp4", true}));

TEST(RecordingNames, TheOwnNamesGiveTheirPrefixAndTheClockOfTheirStart)
{
    const auto own = ParseRecordingName(u"card/G20230102030405.MP4");
    ASSERT_TRUE(own.has_value());
    EXPECT_TRUE(own->ownName);
    EXPECT_EQ(own->group, QStringLiteral("G"));
    EXPECT_EQ(own->mode, CameraMode::Event);
    EXPECT_EQ(own->start, 1672628645);  // 2023-01-02 03:04:05 counted as UTC
    EXPECT_FALSE(ParseRecordingName(u"20231332030405.MP4").has_value());
    const auto other = ParseRecordingName(u"EVT_2023_01_02_03_04_05_F.MP4");
    ASSERT_TRUE(other.has_value());
    EXPECT_FALSE(other->ownName);
    EXPECT_EQ(other->start, 1672628645);
    EXPECT_EQ(other->mode, CameraMode::Event);
}

} // namespace

namespace {

struct TriggerCase {
    const char* path;
    bool ownRule;   // what the camera's own rule says of the file name
    bool triggered;
};

class TriggeredRecordings : public ::testing::TestWithParam<TriggerCase> {};

// Every form's event-like modes hold a trigger; the camera's own names keep their own rule.
TEST_P(TriggeredRecordings, FollowTheModeOfTheName)
{
    const TriggerCase& c = GetParam();
    EXPECT_EQ(IsTriggeredRecording(QString::fromUtf8(c.path), c.ownRule), c.triggered) << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TriggeredRecordings,
    ::testing::Values(
        TriggerCase{"/card/G20230101120000.MP4", true, true},
        TriggerCase{"/card/20230101120000.MP4", false, false},
        TriggerCase{"/card/PH20230101120000.MP4", false, false},
        TriggerCase{"/card/notes.MP4", false, false},
        TriggerCase{"/oc/DCIM/Movie/RO/2023_0101_120600_0003F.MP4", false, true},           // locked
        TriggerCase{"/oc/DCIM/Movie/2023_0101_120000_0001EF.MP4", false, true},             // event
        TriggerCase{"/oc/DCIM/Movie/2023_0101_121000_0004PF.MP4", false, false},            // parking
        TriggerCase{"/oc/20230101_120500_EF.mp4", false, true},
        TriggerCase{"/oc/20230101_121500_MIF.mp4", false, true},                            // manual
        TriggerCase{"/oc/20230101_120000_NF.mp4", false, false},
        TriggerCase{"/oc/front_emer/2023_01_01_120500_02_F.MP4", false, true},
        TriggerCase{"/oc/front_norm/2023_01_01_120000_00_F.MP4", false, false},
        TriggerCase{"/oc/evt_rec/EVT_2023_01_01_12_05_00_F.MP4", false, true},
        TriggerCase{"/oc/manual_rec/MAN_2023_01_01_12_10_00_F.MP4", false, true},
        TriggerCase{"/oc/parking_rec/PARK_2023_01_01_12_15_00_F.MP4", false, false},
        TriggerCase{"/oc/Event/Front/EV20230101-120500-000002F.MP4", false, true},
        TriggerCase{"/oc/20230101_120500_0002_E_A.MP4", false, true},
        TriggerCase{"/oc/EVENT/230101_120500_002_FH.MP4", false, true},
        TriggerCase{"/oc/230101_120000_001_FH.MP4", false, false},
        TriggerCase{"/oc/SavedClips/2023-01-01_12-10-00/2023-01-01_12-09-00-front.mp4", false, true},
        TriggerCase{"/oc/SentryClips/2023-01-01_13-00-00/2023-01-01_12-59-00-front.mp4", false, true},
        TriggerCase{"/oc/RecentClips/2023-01-01_12-00-00-front.mp4", false, false},
        // An export of a moment starts at its In, not at a trigger.
        TriggerCase{"/exports/20230101-120005_20s/clip.MP4", false, false}));

} // namespace
