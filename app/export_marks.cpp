// The In and Out marks of an export; see export_marks.h.
#include "app/export_marks.h"

#include <algorithm>

#include "core/follows_on.h"

namespace korvane {

void ExportMarks::Opened(const QString& path, int group, std::int64_t durationUs)
{
    const qsizetype known = paths_.indexOf(path);
    if (known >= 0 && group == group_) {
        current_ = int(known);
        durations_[std::size_t(known)] = std::max<std::int64_t>(durationUs, 0);
        return;
    }
    // The length of the run's last recording decides where its successor starts (none known:
    // the camera's usual length stands for it).
    const double lastSeconds = durations_.empty() || durations_.back() <= 0 ? -1.0 : double(durations_.back()) / 1e6;
    if (!paths_.isEmpty() && group == group_ && FollowsOn(paths_.last(), lastSeconds, path)) {
        paths_ << path;
        durations_.push_back(std::max<std::int64_t>(durationUs, 0));
        current_ = int(paths_.size()) - 1;
        return;
    }
    Clear();
    paths_ << path;
    durations_.push_back(std::max<std::int64_t>(durationUs, 0));
    group_ = group;
    current_ = 0;
}

void ExportMarks::Clear()
{
    paths_.clear();
    durations_.clear();
    group_ = -1;
    current_ = -1;
    in_.reset();
    out_.reset();
}

bool ExportMarks::Before(const MarkPosition& a, const MarkPosition& b)
{
    return a.recording < b.recording || (a.recording == b.recording && a.us < b.us);
}

void ExportMarks::SetIn(std::int64_t us)
{
    if (current_ < 0)
        return;
    in_ = MarkPosition{current_, std::clamp<std::int64_t>(us, 0, durations_[std::size_t(current_)])};
    if (out_ && !Before(*in_, *out_))
        out_.reset();
}

void ExportMarks::SetOut(std::int64_t us)
{
    if (current_ < 0)
        return;
    out_ = MarkPosition{current_, std::clamp<std::int64_t>(us, 0, durations_[std::size_t(current_)])};
    if (in_ && !Before(*in_, *out_))
        in_.reset();
}

std::optional<double> ExportMarks::FractionOnCurrent(const std::optional<MarkPosition>& mark) const
{
    if (!mark || current_ < 0)
        return std::nullopt;
    if (mark->recording < current_)
        return -1.0;
    if (mark->recording > current_)
        return 2.0;
    const std::int64_t length = durations_[std::size_t(current_)];
    return length > 0 ? double(mark->us) / double(length) : 0.0;
}

std::int64_t ExportMarks::Offset(int from, const MarkPosition& mark) const
{
    std::int64_t us = mark.us;
    for (int i = from; i < mark.recording; ++i)
        us += durations_[std::size_t(i)];
    return us;
}

std::optional<ExportRange> ExportMarks::Range() const
{
    if (current_ < 0)
        return std::nullopt;
    const int anchor = in_ ? in_->recording : out_ ? out_->recording : current_;
    const MarkPosition start = in_ ? *in_ : MarkPosition{anchor, 0};
    const int last = out_ ? out_->recording : anchor;
    ExportRange range;
    for (int i = start.recording; i <= last; ++i)
        range.recordings << paths_[i];
    range.inUs = start.us;
    range.outUs = out_ ? Offset(start.recording, *out_) : -1;
    return range;
}

Neighbours NeighboursOf(const QString& shown, double shownSeconds, const QStringList& others,
                        const std::function<double(const QString&)>& lengthOf)
{
    Neighbours result;
    const std::optional<RecordingName> self = ParseRecordingName(shown);
    if (!self)
        return result;
    std::optional<RecordingName> before, after;
    for (const QString& path : others) {
        const std::optional<RecordingName> other = ParseRecordingName(path);
        if (!other || path == shown)
            continue;
        if (FollowsOn(*self, shownSeconds, *other)) {
            if (!after || other->start < after->start) {
                after = other;
                result.after = path;
            }
        } else if (other->start < self->start && FollowsOn(*other, double(self->start - other->start), *self)) {
            // Of the same camera, group, channel and folder, and earlier: the latest such one is
            // the candidate, its own length decides.
            if (!before || other->start > before->start) {
                before = other;
                result.before = path;
            }
        }
    }
    if (before && !FollowsOn(*before, lengthOf(result.before), *self))
        result.before.clear();
    return result;
}

} // namespace korvane
