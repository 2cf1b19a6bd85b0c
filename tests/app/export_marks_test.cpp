// The export marks: where In and Out land, what a recording switch does to them and the range
// they give the export.
#include "app/export_marks.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace korvane;

namespace {

constexpr std::int64_t kMinute = 60'000'000;
const QString kA = QStringLiteral("/card/20240105120000.MP4");
const QString kB = QStringLiteral("/card/20240105120100.MP4");   // the minute after A
const QString kC = QStringLiteral("/card/20240105120200.MP4");   // the minute after B
const QString kFar = QStringLiteral("/card/20240105130000.MP4"); // unrelated

struct MarksCase {
    const char* name;
    std::function<void(ExportMarks&)> steps;
    QStringList recordings;   // empty: no range
    std::int64_t inUs;
    std::int64_t outUs;
};

void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.name; }

class MarksTable : public ::testing::TestWithParam<MarksCase> {};

TEST_P(MarksTable, GivesTheRange)
{
    const MarksCase& c = GetParam();
    ExportMarks marks;
    c.steps(marks);
    const std::optional<ExportRange> range = marks.Range();
    if (c.recordings.isEmpty()) {
        EXPECT_FALSE(range.has_value());
        return;
    }
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->recordings, c.recordings);
    EXPECT_EQ(range->inUs, c.inUs);
    EXPECT_EQ(range->outUs, c.outUs);
}

INSTANTIATE_TEST_SUITE_P(
    ExportMarks, MarksTable,
    ::testing::Values(
        MarksCase{"NothingShown", [](ExportMarks&) {}, {}, 0, 0},
        MarksCase{"NoMarksIsTheWholeRecording", [](ExportMarks& m) { m.Opened(kA, 1, kMinute); }, {kA}, 0, -1},
        MarksCase{"InsideOneRecording",
                  [](ExportMarks& m) {
                      m.Opened(kA, 1, kMinute);
                      m.SetIn(10'000'000);
                      m.SetOut(25'500'000);
                  },
                  {kA}, 10'000'000, 25'500'000},
        MarksCase{"InOnlyRunsToTheEndOfItsRecording",
                  [](ExportMarks& m) {
                      m.Opened(kA, 1, kMinute);
                      m.SetIn(10'000'000);
                  },
                  {kA}, 10'000'000, -1},
        MarksCase{"OutOnlyStartsAtItsRecording",
                  [](ExportMarks& m) {
                      m.Opened(kA, 1, kMinute);
                      m.SetOut(5'000'000);
                  },
                  {kA}, 0, 5'000'000},
        MarksCase{"InAfterOutClearsOut",
                  [](ExportMarks& m) {
                      m.Opened(kA, 1, kMinute);
                      m.SetOut(5'000'000);
                      m.SetIn(20'000'000);
                  },
                  {kA}, 20'000'000, -1},
        MarksCase{"OutBeforeInClearsIn",
                  [](ExportMarks& m) {
                      m.Opened(kA, 1, kMinute);
                      m.SetIn(20'000'000);
                      m.SetOut(5'000'000);
                  },
                  {kA}, 0, 5'000'000},
        MarksCase{"AcrossAContinuousPlaySwitch",
                  [](ExportMarks& m) {
                      m.Opened(kA, 1, kMinute);
                      m.SetIn(50'000'000);
                      m.Opened(kB, 1, kMinute + 100'000);
                      m.SetOut(7'000'000);
                  },
                  {kA, kB}, 50'000'000, kMinute + 7'000'000},
        MarksCase{"AcrossThreeRecordings",
                  [](ExportMarks& m) {
                      m.Opened(kA, 1, kMinute);
                      m.SetIn(59'000'000);
                      m.Opened(kB, 1, kMinute + 100'000);
                      m.Opened(kC, 1, kMinute);
                      m.SetOut(1'000'000);
                  },
                  {kA, kB, kC}, 59'000'000, 2 * kMinute + 100'000 + 1'000'000},
        MarksCase{"RangeStartsAtInsRecordingNotTheRunsFirst",
                  [](ExportMarks& m) {
                      m.Opened(kA, 1, kMinute);
                      m.Opened(kB, 1, kMinute);
                      m.SetIn(3'000'000);
                      m.Opened(kC, 1, kMinute);
                      m.SetOut(4'000'000);
                  },
                  {kB, kC}, 3'000'000, kMinute + 4'000'000},
        MarksCase{"UnrelatedOpenClearsTheMarks",
                  [](ExportMarks& m) {
                      m.Opened(kA, 1, kMinute);
                      m.SetIn(10'000'000);
                      m.SetOut(20'000'000);
                      m.Opened(kFar, 1, kMinute);
                  },
                  {kFar}, 0, -1},
        MarksCase{"TheNextMinuteOfTheOtherGroupIsUnrelated",
                  [](ExportMarks& m) {
                      m.Opened(kA, 1, kMinute);
                      m.SetIn(10'000'000);
                      m.Opened(kB, 0, kMinute);
                  },
                  {kB}, 0, -1},
        MarksCase{"GoingBackInTheRunKeepsTheMarks",
                  [](ExportMarks& m) {
                      m.Opened(kA, 1, kMinute);
                      m.SetIn(10'000'000);
                      m.Opened(kB, 1, kMinute);
                      m.SetOut(20'000'000);
                      m.Opened(kA, 1, kMinute);
                  },
                  {kA, kB}, 10'000'000, kMinute + 20'000'000},
        MarksCase{"MarksAreKeptInsideTheRecording",
                  [](ExportMarks& m) {
                      m.Opened(kA, 1, kMinute);
                      m.SetIn(-5);
                      m.SetOut(kMinute + 999);
                  },
                  {kA}, 0, kMinute},
        MarksCase{"ClearForgetsEverything",
                  [](ExportMarks& m) {
                      m.Opened(kA, 1, kMinute);
                      m.SetIn(10'000'000);
                      m.Clear();
                  },
                  {}, 0, 0}),
    [](const ::testing::TestParamInfo<MarksCase>& info) { return std::string(info.param.name); });

TEST(ExportMarks, FractionsOnTheCurrentRecording)
{
    ExportMarks marks;
    EXPECT_FALSE(marks.FractionOnCurrent(marks.In()).has_value());
    marks.Opened(kA, 1, kMinute);
    marks.SetIn(15'000'000);
    EXPECT_DOUBLE_EQ(*marks.FractionOnCurrent(marks.In()), 0.25);
    EXPECT_FALSE(marks.FractionOnCurrent(marks.Out()).has_value());
    marks.Opened(kB, 1, kMinute);
    marks.SetOut(30'000'000);
    // In lies in the recording before: left of the bar.
    EXPECT_LT(*marks.FractionOnCurrent(marks.In()), 0.0);
    EXPECT_DOUBLE_EQ(*marks.FractionOnCurrent(marks.Out()), 0.5);
    marks.Opened(kA, 1, kMinute);
    EXPECT_GT(*marks.FractionOnCurrent(marks.Out()), 1.0);
}

// Every camera's form: a recording that starts where the run's last one ends (12 s recordings,
// as other cameras' cards hold them) keeps the In mark set in the one before; one that starts
// later, or is another channel, starts a new run.
struct FormRunCase {
    const char* name;
    const char* first;
    const char* second;
    bool joins;
};

void PrintTo(const FormRunCase& c, std::ostream* os) { *os << c.name; }

class MarksAcrossForms : public ::testing::TestWithParam<FormRunCase> {};

TEST_P(MarksAcrossForms, TheInMarkHoldsIntoTheRecordingThatFollowsOn)
{
    const FormRunCase& c = GetParam();
    constexpr std::int64_t kTwelve = 12'000'000;
    ExportMarks marks;
    marks.Opened(QString::fromLatin1(c.first), 1, kTwelve);
    marks.SetIn(6'000'000);
    marks.Opened(QString::fromLatin1(c.second), 1, kTwelve);
    EXPECT_EQ(marks.In().has_value(), c.joins);
    if (!c.joins)
        return;
    marks.SetOut(3'000'000);
    const std::optional<ExportRange> range = marks.Range();
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->recordings, (QStringList{QString::fromLatin1(c.first), QString::fromLatin1(c.second)}));
    EXPECT_EQ(range->inUs, 6'000'000);
    EXPECT_EQ(range->outUs, kTwelve + 3'000'000);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, MarksAcrossForms,
    ::testing::Values(
        FormRunCase{"Form1", "/oc/DCIM/Movie/2023_0101_120000_0001F.MP4", "/oc/DCIM/Movie/2023_0101_120012_0005F.MP4",
                    true},
        FormRunCase{"Form2", "/oc/20230101_120000_NF.mp4", "/oc/20230101_120012_NF.mp4", true},
        FormRunCase{"Form3", "/oc/front_norm/2023_01_01_120000_00_F.MP4", "/oc/front_norm/2023_01_01_120012_00_F.MP4",
                    true},
        FormRunCase{"Form4", "/oc/cont_rec/REC_2023_01_01_12_00_00_F.MP4", "/oc/cont_rec/REC_2023_01_01_12_00_12_F.MP4",
                    true},
        FormRunCase{"Form5", "/oc/Normal/Front/NO20230101-120000-000001F.MP4",
                    "/oc/Normal/Front/NO20230101-120012-000004F.MP4", true},
        FormRunCase{"Form6", "/oc/20230101_120000_0001_N_A.MP4", "/oc/20230101_120012_0003_N_A.MP4", true},
        FormRunCase{"Form7", "/oc/230101_120000_001_FH.MP4", "/oc/230101_120012_004_FH.MP4", true},
        FormRunCase{"Form8", "/oc/RecentClips/2023-01-01_12-00-00-front.mp4", "/oc/RecentClips/2023-01-01_12-00-12-front.mp4",
                    true},
        FormRunCase{"Form2AMinuteLater", "/oc/20230101_120000_NF.mp4", "/oc/20230101_120100_NF.mp4", false},
        FormRunCase{"Form8AnotherChannel", "/oc/RecentClips/2023-01-01_12-00-00-front.mp4",
                    "/oc/RecentClips/2023-01-01_12-00-12-back.mp4", false}),
    [](const ::testing::TestParamInfo<FormRunCase>& info) { return std::string(info.param.name); });

} // namespace
