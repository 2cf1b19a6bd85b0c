// The viewer's own state file; see viewer_state.h.
#include "app/viewer_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStringList>

#include "core/settings_file.h"

namespace korvane {

Q_LOGGING_CATEGORY(lcState, "korvane.app.state")

QString ViewerStatePath() { return SettingsFilePath(); }

ViewerState LoadViewerState(const QString& path)
{
    ViewerState state;
    const QStringList lines = ReadSettingsLines(path);
    state.events = EventThresholdsFrom(lines, state.events);
    const QString mph = SettingsSection(lines, QStringLiteral("Units")).value(QStringLiteral("speedinmph")).toLower();
    state.speedInMph = mph == QLatin1String("true") || mph == QLatin1String("1") || mph == QLatin1String("yes");
    return state;
}

Expected<void, StateSaveError> SaveStateValue(const QString& path, const QString& section, const QString& key,
                                              const QString& value)
{
    if (path.isEmpty()) {
        qCWarning(lcState) << "no configuration folder: not saving" << key;
        return Unexpected(StateSaveError::NoPath);
    }
    QStringList lines = ReadSettingsLines(path);
    const QString entry = key + QLatin1Char('=') + value;
    qsizetype sectionAt = -1, insertAt = -1;
    bool done = false;
    for (qsizetype i = 0; i < lines.size() && !done; ++i) {
        const QString line = lines[i].trimmed();
        QString name;
        if (IsSettingsSection(line, &name)) {
            if (sectionAt >= 0)
                break;
            if (name.compare(section, Qt::CaseInsensitive) == 0)
                sectionAt = insertAt = i + 1;
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (!line.isEmpty())
            insertAt = i + 1;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            lines[i] = entry;
            done = true;
        }
    }
    if (!done && sectionAt >= 0) {
        lines.insert(insertAt, entry);
    } else if (!done) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 ||
        !file.commit()) {
        qCWarning(lcState) << "cannot save" << key << "to" << path << file.errorString();
        return Unexpected(StateSaveError::CannotWrite);
    }
    return {};
}

} // namespace korvane
