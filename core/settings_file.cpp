// The user's settings file; see settings_file.h.
#include "core/settings_file.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace korvane {

Q_LOGGING_CATEGORY(lcSettings, "korvane.settings")

namespace {

constexpr qint64 kMaxSettingsBytes = 1 << 20;

} // namespace

QString SettingsFilePath()
{
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return home.isEmpty() ? QString() : home + QStringLiteral("/Korvane/Korvane.conf");
}

QStringList ReadSettingsLines(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.read(kMaxSettingsBytes)).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IsSettingsSection(const QString& trimmed, QString* name)
{
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return false;
    *name = trimmed.mid(1, trimmed.size() - 2).trimmed();
    return true;
}

QHash<QString, QString> SettingsSection(const QStringList& lines, const QString& section)
{
    QHash<QString, QString> values;
    bool inside = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        QString name;
        if (IsSettingsSection(line, &name)) {
            inside = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inside || eq <= 0 || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        QString value = line.mid(eq + 1);
        const qsizetype comment = value.indexOf(QLatin1Char(';'));
        if (comment >= 0)
            value.truncate(comment);
        values.insert(line.left(eq).trimmed().toLower(), value.trimmed());
    }
    return values;
}

EventThresholds EventThresholdsFrom(const QStringList& lines, EventThresholds thresholds)
{
    const QHash<QString, QString> events = SettingsSection(lines, QStringLiteral("Events"));
    for (const ThresholdSetting& setting : kThresholdSettings) {
        const QString text = events.value(QString::fromLatin1(setting.key).toLower());
        if (text.isEmpty())
            continue;
        if (!SetThreshold(thresholds, setting, text.toStdString()))
            qCWarning(lcSettings).noquote().nospace() << "ignoring [Events] " << setting.key << "=" << text << ": not a number from "
                                            << setting.low << " to " << setting.high;
    }
    return thresholds;
}

} // namespace korvane
