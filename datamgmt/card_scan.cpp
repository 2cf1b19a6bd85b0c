// The one place where data management takes the files of a card from its scan.
#include "datamgmt/card_scan.h"

#include "library/catalogue.h"

#include <QSet>

namespace korvane {

QString WalkCutReason()
{
    return QStringLiteral("the card holds more than %1 entries: those beyond them were not looked at").arg(kMaxEntries);
}

CardRecordings CardFilesOf(const RecordingCatalogue& catalogue)
{
    CardRecordings card;
    card.folder = catalogue.recordingFolder;
    card.listed = true;
    card.walkCut = catalogue.walkCut;
    if (catalogue.moments.isEmpty()) {
        card.normalFiles = catalogue.normalFiles;
        card.eventFiles = catalogue.eventFiles;
        card.normalTotalBytes = catalogue.normalTotalBytes;
        card.eventTotalBytes = catalogue.eventTotalBytes;
        return card;
    }
    // A file two moments share (an event folder's event.json, a side-car without a channel
    // letter) is listed with the first of them.
    QSet<QString> taken;
    for (int g : {kGroupNormal, kGroupEvent}) {
        QStringList& files = g == kGroupNormal ? card.normalFiles : card.eventFiles;
        std::uint64_t& total = g == kGroupNormal ? card.normalTotalBytes : card.eventTotalBytes;
        for (const QString& cell : g == kGroupNormal ? catalogue.normalFiles : catalogue.eventFiles) {
            const auto moment = catalogue.moments.constFind(cell);
            if (moment == catalogue.moments.cend())
                continue;
            for (const CardFile& f : moment->files) {
                if (taken.contains(f.path))
                    continue;
                taken.insert(f.path);
                files.append(f.path);
                total += f.bytes;
            }
        }
    }
    return card;
}

CardRecordings ScanCard(const QString& folder)
{
    RecordingCatalogue catalogue;
    catalogue.recordingFolder = folder;
    const bool listed = ScanCardInto(folder, catalogue);
    CardRecordings card = CardFilesOf(catalogue);
    card.listed = listed;
    return card;
}

} // namespace korvane
