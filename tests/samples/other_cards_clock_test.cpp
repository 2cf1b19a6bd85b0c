// The clocks of other cameras' recordings through the real korvane-cli: the GPS's UTC stays UTC
// in every GPX whatever the zone, the CSV's date_time is the camera clock of the name and the
// GPS UTC has a column of its own, --from/--to take a clock time for every form, and side-cars
// are read only by the one rule (no FIFO opened, no link followed off the card) and listed in
// the export's evidence.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tools/make_samples/other_cards.h"

using namespace korvane::samples;

namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// The program as a real process; `tz` is its TZ (empty: as the test runs).
Outcome RunProgram(const QString& program, const QStringList& args, const QString& tz = {}) {
  QProcess p;
  if (!tz.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), tz);
    p.setProcessEnvironment(env);
  }
  p.start(program, args);
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished(1000);
  }
  Outcome r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

Outcome Cli(const QStringList& args, const QString& tz = {}) { return RunProgram(QStringLiteral(KORVANE_CLI), args, tz); }

std::vector<std::string> Times(const std::string& gpx) {
  std::vector<std::string> out;
  for (size_t at = gpx.find("<time>"); at != std::string::npos; at = gpx.find("<time>", at + 1))
    out.push_back(gpx.substr(at + 6, gpx.find("</time>", at) - at - 6));
  return out;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

void WriteAll(const QString& path, const std::string& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

// A drive whose receiver gives UTC 03:mm:ss while the camera's clock (its names) says 12:mm:ss,
// as in Tokyo.
std::string TokyoNmea(int minute) {
  std::vector<FixPlan> fixes = PlanDrive(minute, kCardClipSeconds, 35.658580, 139.745440);
  for (FixPlan& f : fixes) f.hour = 3;
  return NmeaText(fixes, true, false);
}

class OtherCardClocks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    clips_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(clips_->isValid());
    ASSERT_EQ(EncodeCardClips(clips_->path().toStdString()), "");
  }
  static void TearDownTestSuite() { clips_.reset(); }

  QString Card(int form) {
    const QString folder = dir_.path() + QStringLiteral("/form") + QString::number(form);
    EXPECT_EQ(WriteOtherCard(form, folder.toStdString(), clips_->path().toStdString()), "");
    return folder;
  }
  // The form-2 card with the Tokyo drive in the first moment's side-car.
  QString TokyoCard() {
    const QString card = Card(2);
    WriteAll(card + QStringLiteral("/20230101_120000_N.gps"), TokyoNmea(0));
    return card;
  }
  QString Out() {
    const QString out = dir_.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    return out;
  }

  static std::unique_ptr<QTemporaryDir> clips_;
  QTemporaryDir dir_;
};
std::unique_ptr<QTemporaryDir> OtherCardClocks::clips_;

const char* kFirst = "/20230101_120000_NF.mp4";

TEST_F(OtherCardClocks, GpxTimesAreTheSameUtcInEveryZone) {
  const QString rec = TokyoCard() + kFirst;
  const Outcome utc = Cli({QStringLiteral("gpx"), rec}, QStringLiteral("UTC"));
  const Outcome tokyo = Cli({QStringLiteral("gpx"), rec}, QStringLiteral("Asia/Tokyo"));
  const Outcome york = Cli({QStringLiteral("gpx"), rec}, QStringLiteral("America/New_York"));
  ASSERT_EQ(utc.status, 0) << utc.err;
  const std::vector<std::string> times = Times(utc.out);
  ASSERT_EQ(times.size(), size_t(kCardClipSeconds - 1));  // one point per fix; the third has none
  EXPECT_EQ(times.front(), "2023-01-01T03:00:00.0Z");
  EXPECT_EQ(times.back(), "2023-01-01T03:00:11.0Z");
  for (const std::string& t : times) EXPECT_EQ(t.back(), 'Z') << t;
  EXPECT_EQ(Times(tokyo.out), times);
  EXPECT_EQ(Times(york.out), times);
}

TEST_F(OtherCardClocks, CsvShowsTheNamesClockAndTheGpsUtcApart) {
  const QString rec = TokyoCard() + kFirst;
  for (const QString& tz : {QStringLiteral("UTC"), QStringLiteral("Asia/Tokyo")}) {
    SCOPED_TRACE(tz.toStdString());
    const Outcome r = Cli({QStringLiteral("telemetry"), rec}, tz);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 2u + kCardClipSeconds * 10);
    EXPECT_EQ(lines[1], "index,fix,latitude,longitude,speed_kmh,g,g_text,date_time,gps_utc");
    // Row i is the sample of tenth i: the camera clock is the name's 12:00:00 plus i / 10 s.
    for (int i : {0, 9, 10, 55, 119}) {
      const std::string& row = lines[2 + size_t(i)];
      char clock[64], gps[64];
      std::snprintf(clock, sizeof clock, ",2023/01/01 12:00:%02d,", i / 10);
      std::snprintf(gps, sizeof gps, ",2023-01-01T03:00:%02dZ", i / 10);
      EXPECT_NE(row.find(clock), std::string::npos) << row;
      EXPECT_EQ(row.substr(row.size() - std::strlen(gps)), gps) << row;
    }
  }
}

// The camera's own forms keep their columns (the gps_utc column is only for other cameras' fixes).
TEST_F(OtherCardClocks, ARecordingWithoutFixesKeepsTheOldColumns) {
  const Outcome r = Cli({QStringLiteral("telemetry"), Card(3) + QStringLiteral("/front_norm/2023_01_01_120000_00_F.MP4")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out).at(1), "index,fix,latitude,longitude,speed_kmh,g,g_text,date_time");
}

// A FIFO given as the side-car is refused at once (it was opened, and waited on, before the
// check); one named like a side-car beside the recording is passed over.
TEST_F(OtherCardClocks, AFifoSidecarIsNeverOpened) {
  const QString card = Card(2);
  const QString fifo = card + QStringLiteral("/pipe.GPS");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  Outcome r = Cli({QStringLiteral("telemetry"), QStringLiteral("--sidecar"), fifo, card + kFirst});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("pipe.GPS: File open error (side-car file cannot be read)"), std::string::npos) << r.err;
  const QString rec = card + QStringLiteral("/20230101_121000_PF.mp4");
  ASSERT_EQ(::mkfifo(QFile::encodeName(card + QStringLiteral("/20230101_121000_P.gps")).constData(), 0600), 0);
  r = Cli({QStringLiteral("gpx"), rec});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Count(r.out, "<trkpt"), 0u);
}

// A side-car planted as a link to a file off the card (New York, for a drive in Tokyo) is
// ignored by the CLI and by the export, as the viewer's card walk ignores it; the same file
// copied onto the card is read.
TEST_F(OtherCardClocks, ASidecarLinkOffTheCardIsIgnored) {
  const QString card = Card(2);
  const QString rec = card + QStringLiteral("/20230101_121000_PF.mp4");
  const QString elsewhere = dir_.path() + QStringLiteral("/elsewhere.gps");
  WriteAll(elsewhere, NmeaText(PlanDrive(10, kCardClipSeconds, 40.712776, -74.005974), true, false));
  const QString planted = card + QStringLiteral("/20230101_121000_P.gps");
  ASSERT_TRUE(QFile::link(elsewhere, planted));

  Outcome r = Cli({QStringLiteral("telemetry"), rec});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("# data_type=0 ", 0), 0u) << r.out;
  r = Cli({QStringLiteral("gpx"), rec});
  EXPECT_EQ(Count(r.out, "<trkpt"), 0u) << r.out;
  r = Cli({QStringLiteral("export"), QStringLiteral("-o"), Out(), rec});
  ASSERT_EQ(r.status, 0) << r.err;
  const QString folder = QString::fromStdString(Lines(r.out).back());
  EXPECT_EQ(ReadAll(folder + QStringLiteral("/SHA256SUMS")).find(".gps"), std::string::npos);
  EXPECT_EQ(ReadAll(folder + QStringLiteral("/manifest.json")).find("sidecars"), std::string::npos);
  EXPECT_EQ(Count(ReadAll(folder + QStringLiteral("/track.gpx")), "<trkpt"), 0u);

  // The same file as a regular one on the card is the recording's side-car.
  ASSERT_TRUE(QFile::remove(planted));
  ASSERT_TRUE(QFile::copy(elsewhere, planted));
  r = Cli({QStringLiteral("telemetry"), rec});
  EXPECT_EQ(r.out.rfind("# data_type=4 ", 0), 0u) << r.out;
}

TEST_F(OtherCardClocks, TheExportListsItsSidecarsAndWritesOnePointPerFix) {
  const QString card = TokyoCard();
  const QString rec = card + kFirst;
  const Outcome r = Cli({QStringLiteral("export"), QStringLiteral("-o"), Out(), rec}, QStringLiteral("Asia/Tokyo"));
  ASSERT_EQ(r.status, 0) << r.err;
  const QString folder = QString::fromStdString(Lines(r.out).back());

  const std::string sums = ReadAll(folder + QStringLiteral("/SHA256SUMS"));
  for (const char* name : {"20230101_120000_N.gps", "20230101_120000_N.3gf"})
    EXPECT_NE(sums.find(std::string("/") + name + "\n"), std::string::npos) << name << "\n" << sums;
  QProcess check;
  check.setWorkingDirectory(folder);
  check.start(QStringLiteral("sha256sum"), {QStringLiteral("-c"), QStringLiteral("SHA256SUMS")});
  ASSERT_TRUE(check.waitForFinished(60000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();

  const QJsonObject manifest = QJsonDocument::fromJson(QByteArray::fromStdString(
                                                           ReadAll(folder + QStringLiteral("/manifest.json"))))
                                   .object();
  const QJsonArray sidecars = manifest.value(QStringLiteral("sidecars")).toArray();
  ASSERT_EQ(sidecars.size(), 2);
  const QJsonObject gps = sidecars[0].toObject();
  EXPECT_EQ(gps.value(QStringLiteral("card_name")).toString(), QStringLiteral("20230101_120000_N.gps"));
  EXPECT_EQ(gps.value(QStringLiteral("size")).toDouble(), double(TokyoNmea(0).size()));
  EXPECT_EQ(gps.value(QStringLiteral("sha256")).toString().size(), 64);
  EXPECT_NE(sums.find(gps.value(QStringLiteral("sha256")).toString().toStdString() + "  "), std::string::npos);
  // The camera clock is nine hours ahead of the GPS's UTC.
  EXPECT_EQ(manifest.value(QStringLiteral("camera_clock_minus_gps_utc_s")).toDouble(), 9 * 3600.0);

  // One point per fix, at the same instants `gpx` gives.
  const std::string track = ReadAll(folder + QStringLiteral("/track.gpx"));
  EXPECT_EQ(Times(track), Times(Cli({QStringLiteral("gpx"), rec}, QStringLiteral("UTC")).out));
  EXPECT_EQ(Count(track, "<trkpt"), size_t(kCardClipSeconds - 1));
  const std::vector<std::string> csv = Lines(ReadAll(folder + QStringLiteral("/telemetry.csv")));
  ASSERT_GT(csv.size(), 2u);
  EXPECT_EQ(csv[1], "index,fix,latitude,longitude,speed_kmh,g,g_text,date_time,gps_utc");
  EXPECT_NE(csv[2].find(",2023/01/01 12:00:00,2023-01-01T03:00:00Z"), std::string::npos) << csv[2];
}

// A recording's side-car without links and not given keeps the manifest as it was.
TEST_F(OtherCardClocks, AnExportWithoutSidecarsHasNoSidecarList) {
  const Outcome r = Cli({QStringLiteral("export"), QStringLiteral("-o"), Out(),
                     Card(6) + QStringLiteral("/20230101_120000_0001_N_A.MP4")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string manifest = ReadAll(QString::fromStdString(Lines(r.out).back()) + QStringLiteral("/manifest.json"));
  EXPECT_EQ(manifest.find("sidecars"), std::string::npos);
  EXPECT_NE(manifest.find("\"sources\""), std::string::npos);
}

// --from and --to with clock times work for every form: the time is found through the name.
class ClockRange : public OtherCardClocks, public ::testing::WithParamInterface<std::pair<int, const char*>> {};

TEST_P(ClockRange, FromAndToTakeTheClockOfTheName) {
  const auto [form, recording] = GetParam();
  const Outcome r = Cli({QStringLiteral("export"), QStringLiteral("--from"), QStringLiteral("2023-01-01T12:00:02"),
                     QStringLiteral("--to"), QStringLiteral("2023-01-01T12:00:05"), QStringLiteral("-o"), Out(),
                     Card(form) + QLatin1Char('/') + QString::fromLatin1(recording)});
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject manifest =
      QJsonDocument::fromJson(QByteArray::fromStdString(
                                  ReadAll(QString::fromStdString(Lines(r.out).back()) + QStringLiteral("/manifest.json"))))
          .object();
  const QJsonObject source = manifest.value(QStringLiteral("sources")).toArray().at(0).toObject();
  // The pictures shown at 2 s and up to 5 s (a picture lasts a tenth of a second here).
  const double from = source.value(QStringLiteral("used_from_s")).toString().toDouble();
  const double to = source.value(QStringLiteral("used_to_s")).toString().toDouble();
  EXPECT_TRUE(from > 1.85 && from <= 2.0) << from;
  EXPECT_TRUE(to >= 5.0 && to < 5.15) << to;
  // Outside the recording it is refused.
  const Outcome late = Cli({QStringLiteral("export"), QStringLiteral("--from"), QStringLiteral("2023-01-01T12:01:30"),
                        QStringLiteral("-o"), Out(), Card(form) + QLatin1Char('/') + QString::fromLatin1(recording)});
  EXPECT_EQ(late.status, 1);
  EXPECT_NE(late.err.find("--from lies outside the recordings"), std::string::npos) << late.err;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ClockRange,
    ::testing::Values(std::pair{1, "DCIM/Movie/2023_0101_120000_0001F.MP4"}, std::pair{2, "20230101_120000_NF.mp4"},
                      std::pair{3, "front_norm/2023_01_01_120000_00_F.MP4"},
                      std::pair{4, "cont_rec/REC_2023_01_01_12_00_00_F.MP4"},
                      std::pair{5, "Normal/Front/NO20230101-120000-000001F.MP4"},
                      std::pair{6, "20230101_120000_0001_N_A.MP4"}, std::pair{7, "230101_120000_001_FH.MP4"},
                      std::pair{8, "RecentClips/2023-01-01_12-00-00-front.mp4"}),
    [](const auto& info) { return "form" + std::to_string(info.param.first); });

}  // namespace
