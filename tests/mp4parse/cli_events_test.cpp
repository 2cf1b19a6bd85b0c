// korvane-cli events and telemetry --mph run as real processes on synthetic recordings with
// scripted events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "fixtures.h"
#include "run_process.h"

namespace korvane::test {
namespace {

// A subtitle line for sample i at a speed in km/h (written in knots, as the camera does) and a G.
std::string Line(int i, double kmh, double g) {
  char buf[220];
  std::snprintf(buf, sizeof buf,
                "$GPRMC,0500%02d.00,A,3539.12345,N,13945.12345,E,%.5f,90.0,170921,,,A*7C  G: %.3f "
                "Time:2021/09/17 05:00:%02d",
                (i / 10) % 60, kmh / 1.852, g, (i / 10) % 60);
  return buf;
}

// Thirty seconds at 60 km/h: a bump of 0.8 G at 5.2 s, a braking of 20 km/h per second from
// 12.0 s (down to 30 km/h) and a slow stop from 20.0 s at 4 km/h per second, which is no event.
std::vector<std::string> ScriptedDrive(int bumpAt = 52) {
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i) {
    double v = 60;
    if (i > 120) v = 60 - 20 * std::min(i - 120, 15) / 10.0;
    if (i > 200) v = std::max(0.0, 30 - 4 * (i - 200) / 10.0);
    lines.push_back(Line(i, v, i == bumpAt ? 0.8 : 0.1));
  }
  return lines;
}

class CliEvents : public testing::Test {
 protected:
  std::string Write(const std::string& name, const w::Bytes& data) {
    w::WriteFile(dir_.Path(name), data);
    return dir_.Path(name);
  }
  // korvane-cli with a configuration folder of the test's own: the settings file is
  // config/Korvane/Korvane.conf in the test's folder (none unless the test writes one).
  ProcessResult Cli(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"env", "XDG_CONFIG_HOME=" + dir_.Path("config"), KORVANE_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv);
  }
  void WriteSettings(const std::string& text) {
    std::filesystem::create_directories(dir_.Path("config/Korvane"));
    w::WriteFile(dir_.Path("config/Korvane/Korvane.conf"), w::Text(text));
  }
  TempDir dir_;
};

TEST_F(CliEvents, ScriptedEventsOfEachRecordingInTheCameraClock) {
  const std::string event = Write("G20210917050000.MP4", Recording(ScriptedDrive()));
  const std::string normal = Write("20210917050100.MP4", Recording(ScriptedDrive(250)));
  const ProcessResult r = Cli({"events", event, normal});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "recording,time,kind,value\n" +
                       event + ",2021/09/17 05:00:05.2,g,0.80\n" +
                       event + ",2021/09/17 05:00:10.0,trigger,0.10\n" +
                       event + ",2021/09/17 05:00:12.0,braking,20.0\n" +
                       normal + ",2021/09/17 05:00:12.0,braking,20.0\n" +
                       normal + ",2021/09/17 05:00:25.0,g,0.80\n");
}

TEST_F(CliEvents, ThresholdsFromTheCommandLine) {
  const std::string rec = Write("G20210917050000.MP4", Recording(ScriptedDrive()));
  // The bump is not above 0.8 G; a fall of 20 km/h per second is not above 20; the slow stop
  // is above 3.
  const ProcessResult r = Cli({"events", "--g", "0.8", "--brake", "3", "--pre-event", "2.5", rec});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "recording,time,kind,value\n" +
                       rec + ",2021/09/17 05:00:02.5,trigger,0.10\n" +
                       rec + ",2021/09/17 05:00:12.0,braking,20.0\n" +
                       rec + ",2021/09/17 05:00:20.0,braking,4.0\n");
}

TEST_F(CliEvents, NoTelemetryPrintsTheHeaderOnly) {
  const ProcessResult r = Cli({"events", Write("n.MP4", Recording({}))});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "recording,time,kind,value\n");
}

TEST_F(CliEvents, ExitStatuses) {
  const std::string good = Write("g.MP4", Recording(ScriptedDrive()));
  EXPECT_EQ(Cli({"events", good, dir_.Path("absent.MP4")}).status, 2);
  const std::string garbage = Write("garbage.MP4", w::Text("not an mp4 file at all"));
  EXPECT_EQ(Cli({"events", garbage}).status, 1);
  EXPECT_EQ(Cli({"events"}).status, 64);
  EXPECT_EQ(Cli({"events", "--g", "much", good}).status, 64);
  EXPECT_EQ(Cli({"events", "--brake", "-1", good}).status, 64);
  EXPECT_EQ(Cli({"events", "--frobnicate", good}).status, 64);
}

TEST_F(CliEvents, TelemetryInMilesPerHour) {
  const std::string rec = Write("m.MP4", Recording({Line(0, 160.9344, 0.1)}));
  const ProcessResult r = Cli({"telemetry", "--mph", rec});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("max_speed_mph=100.0000"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("index,fix,latitude,longitude,speed_mph,g,g_text,date_time\n0,1,35.6520575,139.7520575,100.0000,"),
            std::string::npos)
      << r.out;
}

// The thresholds the viewer's settings file sets ([Events]), and the options over them.
struct SettingsCase {
  const char* file;                 // the settings file's text; nullptr: no file
  std::vector<std::string> options;
  std::vector<std::string> rows;    // "time,kind,value" of the G20 recording
  const char* warning;              // a text the standard error holds ("" when it stays empty)
};

class EventSettings : public CliEvents, public testing::WithParamInterface<SettingsCase> {};

TEST_P(EventSettings, FileThresholdsUnlessTheOptionsGiveThem) {
  const SettingsCase& c = GetParam();
  const std::string rec = Write("G20210917050000.MP4", Recording(ScriptedDrive()));
  if (c.file) WriteSettings(c.file);
  std::vector<std::string> args = {"events"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.push_back(rec);
  const ProcessResult r = Cli(args);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string expected = "recording,time,kind,value\n";
  for (const std::string& row : c.rows) expected += rec + ",2021/09/17 05:00:" + row + "\n";
  EXPECT_EQ(r.out, expected);
  if (*c.warning)
    EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
  else
    EXPECT_EQ(r.err, "");
}

// The drive: a bump of 0.8 G at 5.2 s, a braking of 20 km/h per second at 12.0 s, a slow stop of
// 4 km/h per second from 20.0 s; the trigger at the pre-event time.
const char* kStricter = "[Maps]\nGForce=0.1\n[events]\ngforce = 0.8 ; bumps above 0.8 only\nBrakingKmhPerS=3\n"
                        "PreEventSeconds=2.5\n";

INSTANTIATE_TEST_SUITE_P(Table, EventSettings, testing::Values(
    SettingsCase{nullptr, {}, {"05.2,g,0.80", "10.0,trigger,0.10", "12.0,braking,20.0"}, ""},
    SettingsCase{kStricter, {}, {"02.5,trigger,0.10", "12.0,braking,20.0", "20.0,braking,4.0"}, ""},
    // Each option overrides its own key; the file gives the others.
    SettingsCase{kStricter, {"--g", "0.5"},
                 {"02.5,trigger,0.10", "05.2,g,0.80", "12.0,braking,20.0", "20.0,braking,4.0"}, ""},
    SettingsCase{kStricter, {"--brake", "12", "--pre-event", "10"},
                 {"10.0,trigger,0.10", "12.0,braking,20.0"}, ""},
    // Values out of range or not numbers keep the defaults, named on standard error.
    SettingsCase{"[Events]\nGForce=much\nBrakingKmhPerS=3\nPreEventSeconds=91\n", {},
                 {"05.2,g,0.80", "10.0,trigger,0.10", "12.0,braking,20.0", "20.0,braking,4.0"},
                 "ignoring [Events] PreEventSeconds=91: not a number from 0 to 90"}));

TEST_F(CliEvents, AnOptionOutOfItsRangeIsAWrongArgumentWhateverTheFileSays) {
  const std::string rec = Write("G20210917050000.MP4", Recording(ScriptedDrive()));
  WriteSettings("[Events]\nPreEventSeconds=2.5\n");
  const ProcessResult r = Cli({"events", "--pre-event", "91", rec});
  EXPECT_EQ(r.status, 64);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "korvane-cli: --pre-event needs a number from 0 to 90, not '91'\n");
}

}  // namespace
}  // namespace korvane::test
