// korvane-cli export across two consecutive recordings of every other camera's form, on the
// generator's cards: the recordings follow on (the second starts where the first ends), the clip
// runs over the boundary from the first recording's picture at In to the second's at Out, every
// other channel of the moments has its clip with both of its recordings as sources, and the
// folder name and the camera clocks come from the first recording's name.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <string>

#include "export_support.h"
#include "tools/make_samples/other_cards.h"

namespace korvane::test {
namespace {

constexpr double kCardFrameSeconds = 0.1;  // the generator's clips: 10 pictures a second

struct FormCase {
  int form;
  const char* first;     // the cell's recording of the first moment
  const char* second;    // the one of the moment that follows on
  const char* channels;  // the other channels' letters, in the manifest's order
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << "form " << c.form; }

const FormCase kForms[] = {
    {1, "DCIM/Movie/2023_0101_120000_0001F.MP4", "DCIM/Movie/2023_0101_120012_0005F.MP4", "R"},
    {2, "20230101_120000_NF.mp4", "20230101_120012_NF.mp4", "R"},
    {3, "front_norm/2023_01_01_120000_00_F.MP4", "front_norm/2023_01_01_120012_00_F.MP4", "R"},
    {4, "cont_rec/REC_2023_01_01_12_00_00_F.MP4", "cont_rec/REC_2023_01_01_12_00_12_F.MP4", "R"},
    {5, "Normal/Front/NO20230101-120000-000001F.MP4", "Normal/Front/NO20230101-120012-000004F.MP4", "R"},
    {6, "20230101_120000_0001_N_A.MP4", "20230101_120012_0003_N_A.MP4", "BC"},
    {7, "230101_120000_001_FH.MP4", "230101_120012_004_FH.MP4", "R"},
    {8, "RecentClips/2023-01-01_12-00-00-front.mp4", "RecentClips/2023-01-01_12-00-12-front.mp4", "BLR"},
};

// The clips are encoded once; each case writes its card into its own folder.
class OtherCardExport : public testing::TestWithParam<FormCase> {
 protected:
  static void SetUpTestSuite() {
    if (!HaveProgram("ffmpeg") || !HaveProgram("ffprobe")) return;
    clips_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(clips_->isValid());
    ASSERT_EQ(samples::EncodeCardClips(clips_->path().toStdString()), "");
  }
  static void TearDownTestSuite() { clips_.reset(); }
  void SetUp() override {
    if (!clips_) GTEST_SKIP() << "ffmpeg or ffprobe missing";
  }
  static std::unique_ptr<QTemporaryDir> clips_;
  TempDir dir_;
};
std::unique_ptr<QTemporaryDir> OtherCardExport::clips_;

TEST_P(OtherCardExport, AcrossTwoRecordingsWithEveryChannel) {
  const FormCase c = GetParam();
  const std::string card = dir_.Path("card"), out = dir_.Path("out");
  ASSERT_EQ(samples::WriteOtherCard(c.form, card, clips_->path().toStdString()), "");
  std::filesystem::create_directory(out);
  const std::string first = card + "/" + c.first, second = card + "/" + c.second;

  // From 6 s into the first to 6 s into the second: 60 pictures of the first, 61 of the second.
  const ProcessResult r = RunCli({"export", "--from", "+6", "--to", "+18", "-o", out, first, second});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string folder = out + "/20230101-120006_12s";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << r.out;

  const std::vector<std::string> pictures = PictureDigests(folder + "/clip.MP4");
  ASSERT_EQ(pictures.size(), 121u);
  EXPECT_EQ(DigestOf(pictures.front()), DigestAt(first, 60 * kCardFrameSeconds));
  EXPECT_EQ(DigestOf(pictures.back()), DigestAt(second, 60 * kCardFrameSeconds));

  const QJsonObject manifest =
      QJsonDocument::fromJson(QByteArray::fromStdString(ReadAll(folder + "/manifest.json"))).object();
  EXPECT_EQ(manifest.value("in_camera_clock").toString(), "2023-01-01T12:00:06.000");
  EXPECT_EQ(manifest.value("out_camera_clock").toString(), "2023-01-01T12:00:18.100");
  const QJsonArray sources = manifest.value("sources").toArray();
  ASSERT_EQ(sources.size(), 2);
  EXPECT_EQ(sources[0].toObject().value("card_name").toString().toStdString(),
            std::filesystem::path(c.first).filename().string());
  EXPECT_EQ(sources[0].toObject().value("used_from_s").toString(), "6.000000");
  EXPECT_EQ(sources[1].toObject().value("card_name").toString().toStdString(),
            std::filesystem::path(c.second).filename().string());
  EXPECT_EQ(sources[1].toObject().value("used_to_s").toString(), "6.100000");

  // Every other channel: its clip, taken from both of its recordings.
  const QJsonArray channels = manifest.value("channels").toArray();
  const std::string letters = c.channels;
  ASSERT_EQ(channels.size(), qsizetype(letters.size()));
  for (size_t i = 0; i < letters.size(); ++i) {
    const std::string file = std::string("clip_") + letters[i] + ".MP4";
    SCOPED_TRACE(file);
    const QJsonObject channel = channels[qsizetype(i)].toObject();
    EXPECT_EQ(channel.value("file").toString().toStdString(), file);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/" + file));
    EXPECT_GT(PictureDigests(folder + "/" + file).size(), 100u);
    EXPECT_EQ(channel.value("sources").toArray().size(), 2);
  }
  const ProcessResult check = RunProcess({"sh", "-c", "cd '" + folder + "' && sha256sum -c --strict SHA256SUMS"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

INSTANTIATE_TEST_SUITE_P(Forms, OtherCardExport, testing::ValuesIn(kForms),
                         [](const testing::TestParamInfo<FormCase>& i) { return "Form" + std::to_string(i.param.form); });

// A recording followed by one that starts a minute later, after 12 seconds of its own, does not
// follow on: refused as before, nothing written.
TEST_F(OtherCardExport, ARecordingThatDoesNotFollowOnIsRefused) {
  const std::string card = dir_.Path("card"), out = dir_.Path("out");
  ASSERT_EQ(samples::WriteOtherCard(4, card, clips_->path().toStdString()), "");
  std::filesystem::create_directory(out);
  const ProcessResult r = RunCli({"export", "-o", out, card + "/cont_rec/REC_2023_01_01_12_00_00_F.MP4",
                                  card + "/evt_rec/EVT_2023_01_01_12_05_00_F.MP4"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("does not follow on"), std::string::npos) << r.err;
  EXPECT_TRUE(Entries(out).empty());
}

// The folder's name and the camera clock of a recording without telemetry come from its name,
// never from the file's time.
TEST_F(OtherCardExport, TheClockOfARecordingWithoutTelemetryIsItsName) {
  const std::string card = dir_.Path("card"), out = dir_.Path("out");
  ASSERT_EQ(samples::WriteOtherCard(5, card, clips_->path().toStdString()), "");
  std::filesystem::create_directory(out);
  const ProcessResult r =
      RunCli({"export", "--from", "+2", "--to", "+4", "-o", out, card + "/Event/Front/EV20230101-120500-000002F.MP4"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string folder = out + "/20230101-120502_2s";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << r.out;
  const QJsonObject manifest =
      QJsonDocument::fromJson(QByteArray::fromStdString(ReadAll(folder + "/manifest.json"))).object();
  EXPECT_EQ(manifest.value("in_camera_clock").toString(), "2023-01-01T12:05:02.000");
  EXPECT_EQ(manifest.value("channels").toArray()[0].toObject().value("in_camera_clock").toString().left(16),
            "2023-01-01T12:05");
}

}  // namespace
}  // namespace korvane::test
