#include "map/route_builder.h"

#include <algorithm>

#include "core/follows_on.h"

namespace korvane {
namespace {

const QColor kRouteRed(255, 0, 0);
constexpr int kRouteWeight = 3;
constexpr int kScanFromStartBelow = 100;   // a first fix this early: scan from sample 0


void AddAutoMarker(RouteMapOps& map, const TelemetryTrack& track)
{
    const TelemetrySample& s = track.samples[0];
    if (HasPosition(s))
        map.AddMarker(s.latitude, s.longitude, QStringLiteral("Auto"));
    else
        map.AddMarker(DefaultLatitude, DefaultLongitude, QStringLiteral("Auto"));
}

void Remember(RouteState& state, const RouteRecording& recording)
{
    state.previousRouteFile = recording.mp4Path;
    state.previousRouteSeconds = recording.seconds;
}

// Steps 4 and 5 shared by both forms: continue the current line or start a new one.
void ChooseLine(RouteMapOps& map, RouteState& state, const RouteRecording& recording)
{
    const bool continued = !state.previousRouteFile.isEmpty()
                           && FollowsOn(state.previousRouteFile, state.previousRouteSeconds, recording.mp4Path);
    Remember(state, recording);
    if (map.LineCount() == 0 || !continued || state.currentLine < 0 || state.currentLine >= map.LineCount())
        state.currentLine = map.AddLine(kRouteRed, kRouteWeight);
}

} // namespace

bool HasPosition(const TelemetrySample& s)
{
    return PositionInRange(s.latitude, s.longitude) && s.latitude != 0 && s.longitude != 0;
}

int ScannableSamples(const TelemetryTrack& track)
{
    return std::clamp<int>(track.sampleCount, 0, static_cast<int>(TrackCapacity));
}

bool BuildRouteForTextTrack(RouteMapOps& map, RouteState& state, const TelemetryTrack& track,
                            const RouteRecording& recording, bool clearFirst, TelemetrySample& currentSample)
{
    const int n = ScannableSamples(track);
    if (map.MarkerCount() == 0)
        AddAutoMarker(map, track);
    state.firstFixIndex = -1;
    for (int i = 0; i < n; ++i) {
        if (track.samples[i].fixValid && PositionInRange(track.samples[i].latitude, track.samples[i].longitude)) {
            state.firstFixIndex = i;
            break;
        }
    }
    if (state.firstFixIndex < 0) {
        Remember(state, recording);
        return false;
    }
    if (clearFirst)
        map.ClearLines();
    ChooseLine(map, state, recording);
    const int start = state.firstFixIndex < kScanFromStartBelow ? 0 : state.firstFixIndex;
    bool first = true;
    int last = start;
    for (int i = start; i < n; ++i) {
        const TelemetrySample& s = track.samples[i];
        last = i;
        if (s.speedKmh == NoSpeed)
            continue;
        if (first) {
            state.firstFixIndex = i;
            first = false;
        }
        if (HasPosition(s)) {
            map.AddPoint(state.currentLine, s.latitude, s.longitude);
            currentSample = s;
        }
    }
    currentSample = track.samples[last];
    return true;
}

bool BuildRouteForBlocks(RouteMapOps& map, RouteState& state, const TelemetryTrack& track,
                         const RouteRecording& recording, bool clearFirst, TelemetrySample& currentSample)
{
    const int n = ScannableSamples(track);
    map.ClearMarkers();
    AddAutoMarker(map, track);
    state.firstFixIndex = -1;
    for (int i = 0; i < n; ++i) {
        if (track.samples[i].fixValid && HasPosition(track.samples[i])) {
            state.firstFixIndex = i;
            break;
        }
    }
    if (clearFirst)
        map.ClearLines();
    if (state.firstFixIndex < 0) {
        Remember(state, recording);
        if (map.LineCount() == 0 || state.currentLine < 0 || state.currentLine >= map.LineCount())
            state.currentLine = map.AddLine(kRouteRed, kRouteWeight);
        const TelemetrySample& s = track.samples[0];
        if (HasPosition(s))
            map.AddPoint(state.currentLine, s.latitude, s.longitude);
        else
            map.AddPoint(state.currentLine, DefaultLatitude, DefaultLongitude);
        state.firstFixIndex = 0;
        return true;
    }
    ChooseLine(map, state, recording);
    const int start = state.firstFixIndex < kScanFromStartBelow ? 0 : state.firstFixIndex;
    state.firstFixIndex = start;
    // Another camera's fixes lose their position in a tunnel or a car park: the line goes on
    // from the next fix instead of running to the default location and back.
    const bool skipMissing = track.dataType == DataTypeFixes;
    for (int i = start; i < n; ++i) {
        const TelemetrySample& s = track.samples[i];
        if (HasPosition(s))
            map.AddPoint(state.currentLine, s.latitude, s.longitude);
        else if (!skipMissing)
            map.AddPoint(state.currentLine, DefaultLatitude, DefaultLongitude);
        currentSample = s;
    }
    currentSample = track.samples[std::max(n - 1, 0)];
    return true;
}

bool MoveRouteMarker(RouteMapOps& map, const TelemetryTrack& track, int i)
{
    if (i < 0 || i >= ScannableSamples(track))
        return false;
    const TelemetrySample& s = track.samples[i];
    if (!HasPosition(s) || !s.fixValid)
        return false;
    map.MoveMarker(s.latitude, s.longitude, true);
    return true;
}

bool CenterRouteMap(RouteMapOps& map, const RouteState& state, const TelemetryTrack& track, int i)
{
    const int n = ScannableSamples(track);
    if (i >= 0 && i < n && HasPosition(track.samples[i])) {
        map.MoveMarker(track.samples[i].latitude, track.samples[i].longitude, false);
        return true;
    }
    if (state.firstFixIndex >= 0 && state.firstFixIndex < n && HasPosition(track.samples[state.firstFixIndex])) {
        const TelemetrySample& s = track.samples[state.firstFixIndex];
        map.MoveMarker(s.latitude, s.longitude, false);
        return true;
    }
    return false;
}

} // namespace korvane
