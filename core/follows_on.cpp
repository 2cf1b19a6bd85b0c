#include "core/follows_on.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>

namespace korvane {
namespace {

QStringView FileNameOf(QStringView path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QStringView FolderOf(QStringView path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QStringView() : path.left(slash);
}

} // namespace

std::optional<RecordingName> ParseOwnName(QStringView fileName)
{
    static const QRegularExpression re(QStringLiteral("^([A-Z]{0,2})(\\d{4})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})\\.[Mm][Pp]4$"));
    const QRegularExpressionMatch m = re.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.capturedView(2).toInt(), m.capturedView(3).toInt(), m.capturedView(4).toInt());
    const int h = m.capturedView(5).toInt(), mi = m.capturedView(6).toInt(), s = m.capturedView(7).toInt();
    if (!day.isValid() || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    RecordingName n;
    n.family = 0;
    n.group = m.captured(1);
    n.channel = u'F';
    n.start = (day.toJulianDay() - 2440588) * 86400 + h * 3600 + mi * 60 + s;
    n.mode = n.group == QLatin1String("G") ? CameraMode::Event : CameraMode::Normal;
    n.ownName = true;
    return n;
}

std::optional<RecordingName> ParseRecordingName(QStringView path)
{
    if (auto own = ParseOwnName(FileNameOf(path))) {
        own->folder = FolderOf(path).toString();
        return own;
    }
    const std::optional<FormName> form = ParseFormName(path);
    if (!form)
        return std::nullopt;
    RecordingName n;
    n.family = int(form->form);
    n.group = QString::number(GroupOfMode(form->mode));
    n.channel = form->channel;
    n.folder = FolderOf(path).toString();
    n.start = form->start;
    n.mode = form->mode;
    return n;
}

bool FollowsOn(const RecordingName& previous, double previousSeconds, const RecordingName& next)
{
    if (previous.family != next.family || previous.group != next.group || previous.channel != next.channel
        || previous.folder != next.folder)
        return false;
    if (next.start <= previous.start)
        return false;
    const double length = previousSeconds >= 0 && std::isfinite(previousSeconds) ? previousSeconds
                                                                                 : double(kUsualRecordingSeconds);
    const double gap = double(next.start - previous.start) - length;
    if (std::abs(gap) <= double(kFollowTolerance))
        return true;
    // The camera itself starts a recording every minute, whatever it wrote into the one before.
    return previous.ownName
           && std::abs(next.start - previous.start - kUsualRecordingSeconds) <= kFollowTolerance;
}

bool FollowsOn(QStringView previous, double previousSeconds, QStringView next)
{
    const auto p = ParseRecordingName(previous);
    const auto n = ParseRecordingName(next);
    return p && n && FollowsOn(*p, previousSeconds, *n);
}

bool IsTriggeredRecording(QStringView path, bool ownRule)
{
    const std::optional<RecordingName> name = ParseRecordingName(path);
    if (!name || name->ownName)
        return ownRule;
    if (name->family == int(CameraForm::ExportFolder))
        return false;
    return GroupOfMode(name->mode) == kGroupEvent;
}

} // namespace korvane
