#include "mp4parse/nmea_sidecar.h"

#include <algorithm>
#include <cmath>

#include "mp4parse/binary_stream.h"
#include "mp4parse/civil_date.h"
#include "mp4parse/load_telemetry.h"
#include "mp4parse/sidecar_file.h"
#include "mp4parse/text_fields.h"

namespace korvane {

namespace {

// All fields, empty ones kept (SplitFields drops them, and NMEA leaves fields empty).
std::vector<std::string_view> NmeaFields(std::string_view s) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (out.size() < 32) {
    const size_t comma = s.find(',', at);
    out.push_back(s.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return out;
}

bool AllDigits(std::string_view s, size_t count) {
  if (s.size() < count) return false;
  for (size_t i = 0; i < count; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// "ddmm.mmmm" / "dddmm.mmmm" with its hemisphere letter; false when malformed.
bool Coordinate(std::string_view field, std::string_view hemisphere, bool longitude, double& out) {
  const size_t point = field.find('.');
  const size_t degreeDigits = longitude ? 3 : 2;
  if (point != degreeDigits + 2 || !AllDigits(field, point)) return false;
  for (size_t i = point + 1; i < field.size(); ++i)
    if (field[i] < '0' || field[i] > '9') return false;
  if (hemisphere.size() != 1) return false;
  const char h = hemisphere[0];
  if (longitude ? (h != 'E' && h != 'W') : (h != 'N' && h != 'S')) return false;
  const double degrees = fields::ReadNumber(field.substr(0, degreeDigits));
  const double minutes = fields::ReadNumber(field.substr(degreeDigits));
  if (minutes >= 60) return false;
  out = degrees + minutes / 60.0;
  // Three degree digits read up to 999: a longitude past 180 (or a latitude past 90) is no place.
  if (out > (longitude ? MaxLongitude : MaxLatitude)) return false;
  if (h == 'S' || h == 'W') out = -out;
  return true;
}

// "hhmmss" of a time that exists (hours 0..23, minutes and seconds 0..59).
bool ValidTime(std::string_view hhmmss) {
  const int h = (hhmmss[0] - '0') * 10 + (hhmmss[1] - '0');
  const int m = (hhmmss[2] - '0') * 10 + (hhmmss[3] - '0');
  const int sec = (hhmmss[4] - '0') * 10 + (hhmmss[5] - '0');
  return ValidDateTime(2000, 1, 1, h, m, sec);
}

// "YYYY/MM/DD" of an RMC date "ddmmyy" (years 2000..2099); empty when it is not a date that exists.
std::string RmcDate(std::string_view ddmmyy) {
  if (ddmmyy.size() != 6 || !AllDigits(ddmmyy, 6)) return {};
  const int d = (ddmmyy[0] - '0') * 10 + (ddmmyy[1] - '0');
  const int mo = (ddmmyy[2] - '0') * 10 + (ddmmyy[3] - '0');
  const int y = 2000 + (ddmmyy[4] - '0') * 10 + (ddmmyy[5] - '0');
  if (!ValidDateTime(y, mo, d, 0, 0, 0)) return {};
  return "20" + std::string(ddmmyy.substr(4, 2)) + "/" + std::string(ddmmyy.substr(2, 2)) + "/" +
         std::string(ddmmyy.substr(0, 2));
}

// A speed field: digits with at most one point and nothing else; anything else ("nan", "inf",
// "-1", "1e999") is no speed.
double Knots(std::string_view field) {
  bool point = false, digit = false;
  for (char c : field) {
    if (c == '.' && !point) point = true;
    else if (c >= '0' && c <= '9') digit = true;
    else return -1;
  }
  if (!digit) return -1;
  const double v = fields::ReadNumber(field);
  return std::isfinite(v) ? v : -1;
}

std::string TimeText(std::string_view hhmmss) {
  return std::string(hhmmss.substr(0, 2)) + ":" + std::string(hhmmss.substr(2, 2)) + ":" +
         std::string(hhmmss.substr(4, 2));
}

// "YYYY/MM/DD" of unix milliseconds; empty past the year 9999.
std::string DateOfMillis(long long ms) {
  if (ms < 0 || ms >= 253402300800000LL) return {};
  const CivilDate date = CivilFromDays(ms / 86400000);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", date.year % 10000, date.month, date.day);
  return buf;
}

struct Pending {
  std::string time;  // "hhmmss" of the receiver
  GpsFix fix;
  bool fromRmc = false;
};

}  // namespace

bool NmeaChecksumOk(std::string_view s) {
  const size_t star = s.rfind('*');
  if (star == std::string_view::npos) return true;
  if (star + 3 > s.size()) return false;
  unsigned sum = 0;
  for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(s[i]);
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  const int hi = hex(s[star + 1]), lo = hex(s[star + 2]);
  return hi >= 0 && lo >= 0 && unsigned(hi * 16 + lo) == sum;
}

std::vector<GpsFix> ParseNmeaText(std::string_view text, uint64_t* found) {
  std::vector<GpsFix> fixes;
  uint64_t taken = 0;
  Pending cur;
  bool open = false;
  std::string lastDate;
  auto close = [&] {
    if (open && fixes.size() < MaxFixes) fixes.push_back(cur.fix);
    open = false;
  };
  size_t at = 0;
  while (at < text.size() && fixes.size() < MaxFixes) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() > MaxNmeaLine) continue;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    long long millis = -1;
    if (!line.empty() && line[0] == '[') {
      const size_t close_ = line.find(']');
      if (close_ == std::string_view::npos || close_ > 20 || !AllDigits(line.substr(1), close_ - 1) || close_ < 2)
        continue;
      millis = static_cast<long long>(fields::ReadLeadingInteger(line.substr(1, close_ - 1)));
      line.remove_prefix(close_ + 1);
    }
    if (line.size() < 7 || line[0] != '$' || !NmeaChecksumOk(line)) continue;
    const size_t star = line.rfind('*');
    const std::string_view body = star == std::string_view::npos ? line : line.substr(0, star);
    const std::string_view kind = line.substr(1, 5);
    const bool rmc = kind == "GPRMC" || kind == "GNRMC";
    const bool gga = kind == "GPGGA" || kind == "GNGGA";
    if (!rmc && !gga) continue;
    const std::vector<std::string_view> f = NmeaFields(body);
    if (f.size() < (rmc ? 10u : 7u) || !AllDigits(f[1], 6) || !ValidTime(f[1])) continue;
    // A date that does not exist makes the whole sentence untrustworthy: it gives no fix.
    const std::string rmcDate = rmc ? RmcDate(f[9]) : std::string();
    if (rmc && !f[9].empty() && rmcDate.empty()) continue;
    const std::string time(f[1].substr(0, 6));
    if (!open || time != cur.time) {
      close();
      cur = Pending{};
      cur.time = time;
      open = true;
    }
    ++taken;
    if (rmc) {
      double lat = 0, lon = 0;
      const bool position = Coordinate(f[3], f[4], false, lat) && Coordinate(f[5], f[6], true, lon);
      cur.fromRmc = true;
      cur.fix.valid = f[2] == "A" && position;
      cur.fix.latitude = position ? lat : 0;
      cur.fix.longitude = position ? lon : 0;
      cur.fix.speedKmh = NoSpeed;
      if (const double knots = Knots(f[7]); knots >= 0) cur.fix.speedKmh = knots * KnotsToKmh;
      if (!rmcDate.empty()) lastDate = rmcDate;
    } else if (!cur.fromRmc) {
      double lat = 0, lon = 0;
      const bool position = Coordinate(f[2], f[3], false, lat) && Coordinate(f[4], f[5], true, lon);
      cur.fix.valid = position && !f[6].empty() && f[6] != "0";
      cur.fix.latitude = position ? lat : 0;
      cur.fix.longitude = position ? lon : 0;
    }
    const std::string date = !lastDate.empty() ? lastDate : millis >= 0 ? DateOfMillis(millis) : std::string();
    cur.fix.utc = date.empty() ? TimeText(time) : date + " " + TimeText(time);
  }
  close();
  if (found) *found = taken;
  return fixes;
}

std::vector<double> ParseGRecords(std::string_view bytes) {
  std::vector<double> out;
  for (size_t at = 0; at + GRecordBytes <= bytes.size() && out.size() < MaxFixes; at += GRecordBytes) {
    auto axis = [&](size_t k) {
      const auto hi = static_cast<unsigned char>(bytes[at + 4 + 2 * k]);
      const auto lo = static_cast<unsigned char>(bytes[at + 5 + 2 * k]);
      return static_cast<int16_t>(static_cast<uint16_t>(hi << 8 | lo)) / 256.0;
    };
    const double x = axis(0), y = axis(1), z = axis(2);
    out.push_back(std::sqrt(x * x + y * y + z * z));
  }
  return out;
}

std::string ReadBoundedFile(const std::string& path) {
  std::string bytes;
  if (ReadSidecarBytes(path, MaxSidecarBytes, bytes) != SidecarState::Usable) throw MP4::BinaryStreamException(1);
  return bytes;
}

OtherSidecar OtherSidecarKind(const std::string& path, std::string_view head) {
  std::string ext;
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return OtherSidecar::None;
  for (char c : path.substr(dot + 1)) ext += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == "3gf") return OtherSidecar::GRecords;
  if (ext != "gps" && ext != "nmea") return OtherSidecar::None;
  size_t i = 0;
  if (head.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < head.size() && (head[i] == '\r' || head[i] == '\n' || head[i] == ' ')) ++i;
  if (i < head.size() && head[i] == '[') return OtherSidecar::Nmea;
  if (head.substr(i, 2) == "$G") return OtherSidecar::Nmea;
  return OtherSidecar::None;
}

std::string GRecordsBeside(const std::string& sidecarPath) {
  const size_t dot = sidecarPath.rfind('.');
  const size_t slash = sidecarPath.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  for (const char* ext : {".3gf", ".3GF"}) {
    const std::string g = sidecarPath.substr(0, dot) + ext;
    if (SidecarStateOf(g) == SidecarState::Usable) return g;
  }
  return {};
}

std::string FindOtherSidecar(const std::string& recordingPath) {
  const size_t dot = recordingPath.rfind('.');
  const size_t slash = recordingPath.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0) return {};
  const std::string stem = recordingPath.substr(0, dot);
  for (const char* ext : {".gps", ".GPS", ".nmea", ".NMEA", ".3gf", ".3GF"}) {
    for (const std::string& s : {stem, stem.substr(0, stem.size() - 1)}) {
      const std::string path = s + ext;
      std::string head;
      if (ReadSidecarBytes(path, 64, head) != SidecarState::Usable) continue;
      if (OtherSidecarKind(path, head) != OtherSidecar::None) return path;
    }
  }
  return {};
}

std::vector<std::string> OtherSidecarFiles(const std::string& recordingPath) {
  std::vector<std::string> out;
  const std::string sidecar = FindOtherSidecar(recordingPath);
  if (sidecar.empty()) return out;
  out.push_back(sidecar);
  std::string head;
  ReadSidecarBytes(sidecar, 64, head);
  if (OtherSidecarKind(sidecar, head) == OtherSidecar::Nmea)
    if (std::string g = GRecordsBeside(sidecar); !g.empty()) out.push_back(std::move(g));
  return out;
}

}  // namespace korvane
