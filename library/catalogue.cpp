#include "library/catalogue.h"

#include "library/recording_scan.h"

namespace korvane {

QString RecordingStem(const QString& name)
{
    return name.left(qMax(0, name.size() - 4));
}

bool ScanCardInto(const QString& folder, RecordingCatalogue& catalogue)
{
    bool listedNormal = false, listedEvent = false;
    ScanRecordings(folder, kGroupNormal, catalogue.normalFiles, catalogue.normalTotalBytes, &listedNormal);
    ScanRecordings(folder, kGroupEvent, catalogue.eventFiles, catalogue.eventTotalBytes, &listedEvent);
    catalogue.moments.clear();
    if (!catalogue.normalFiles.isEmpty() || !catalogue.eventFiles.isEmpty() || folder.isEmpty())
        return listedNormal && listedEvent;
    const CameraCard card = ScanCameraCard(folder);
    TakeCameraCard(card, catalogue);
    return listedNormal && listedEvent && card.listed;
}

void TakeCameraCard(const CameraCard& card, RecordingCatalogue& catalogue)
{
    catalogue.moments.clear();
    catalogue.walkCut = card.truncated;
    for (int g : {kGroupNormal, kGroupEvent}) {
        QStringList& files = catalogue.Files(g);
        std::uint64_t& total = g == kGroupNormal ? catalogue.normalTotalBytes : catalogue.eventTotalBytes;
        files.clear();
        total = 0;
        for (const CameraMoment& m : g == kGroupNormal ? card.normal : card.event) {
            const QString cell = m.CellName();
            files.append(cell);
            total += m.bytes;
            catalogue.moments.insert(cell, m);
        }
    }
}

QString MomentCaption(const RecordingCatalogue& catalogue, const QString& name)
{
    const auto it = catalogue.moments.constFind(name);
    if (it == catalogue.moments.cend())
        return {};
    // "YYYY/MM/DD hh:mm:ss" -> "YYYY.MM.DD\r\nhh:mm:ss"
    QString text = StartText(it->start);
    text.replace(QLatin1Char('/'), QLatin1Char('.'));
    text.replace(10, 1, QStringLiteral("\r\n"));
    const QString letters = it->OtherLetters();
    return letters.isEmpty() ? text : text + QLatin1Char(' ') + letters;
}

QString FlatName(const QString& name)
{
    if (!name.contains(QLatin1Char('/')))
        return name;
    QString flat = name;
    flat.replace(QLatin1Char('%'), QLatin1String("%25"));
    flat.replace(QLatin1Char('/'), QLatin1String("%2F"));
    return flat;
}

QString RecordingPath(const QString& recordingFolder, const QString& name)
{
    return recordingFolder + QLatin1Char('/') + name;
}

QString ThumbnailPath(const QString& workingFolder, const QString& name)
{
    return workingFolder + QLatin1Char('/') + RecordingStem(FlatName(name)) + QStringLiteral(".bmp");
}

QString SidecarPath(const QString& workingFolder, const QString& name)
{
    const QString flat = FlatName(name);
    return workingFolder + QLatin1Char('/') + flat.left(qMax(0, flat.size() - 3)) + QStringLiteral("GPS");
}

QString RepairedPath(const QString& workingFolder, const QString& name, const QString& sourceKey)
{
    return workingFolder + QLatin1Char('/') + RecordingStem(FlatName(name)) + QStringLiteral("_repaired_") + sourceKey
           + QStringLiteral(".MP4");
}

QString RepairedPicturePath(const QString& repairedPath)
{
    return RecordingStem(repairedPath) + QStringLiteral(".bmp");
}

} // namespace korvane
