// The one rule for "inside the card", as backup, export and snapshot apply it: a table of
// destinations that are the card under another name (its top, the folder opened, the recording
// folder, a link, a bind mount, another letter case, a name that is not UTF-8) are refused by
// all three, and the card is left as it was.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datamgmt/destination.h"
#include "export/export_request.h"
#include "platform/card_folders.h"
#include "platform/file_name_bytes.h"
#include "player/snapshot.h"

namespace korvane {
namespace {

// A mount undone when the test ends.
class Mounted {
public:
    Mounted() = default;
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    ~Mounted()
    {
        if (!target_.isEmpty())
            ::umount2(target_.constData(), MNT_DETACH);
    }
    bool Mount(const QByteArray& source, const QByteArray& target, const char* type, unsigned long flags,
               const char* options)
    {
        if (::mount(source.constData(), target.constData(), type, flags, options) != 0)
            return false;
        target_ = target;
        return true;
    }

private:
    QByteArray target_;
};

// A card: <top>/DCIM/Movie/2023_0101_120000_0001F.MP4 and <top>/MISC; the user opened <top>/DCIM.
struct Card {
    QString top, opened, recordings, recording;
};

bool MakeCard(const QString& top, Card& card)
{
    card.top = top;
    card.opened = top + QStringLiteral("/DCIM");
    card.recordings = card.opened + QStringLiteral("/Movie");
    card.recording = card.recordings + QStringLiteral("/2023_0101_120000_0001F.MP4");
    if (::mkdir(EncodeFileNameBytes(top).constData(), 0755) != 0)
        return false;
    for (const QString& d : {card.opened, card.recordings, top + QStringLiteral("/MISC")})
        if (::mkdir(EncodeFileNameBytes(d).constData(), 0755) != 0)
            return false;
    std::ofstream f(EncodeFileNameBytes(card.recording).toStdString(), std::ios::binary);
    f << "not a recording";
    return bool(f);
}

// Every entry below `top` with its size, by its bytes (links not followed).
std::vector<std::string> Listing(const QString& top)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(EncodeFileNameBytes(top).toStdString(), ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code sizeError;
        const auto size = it->is_regular_file(sizeError) ? it->file_size(sizeError) : 0;
        out.push_back(it->path().string() + ' ' + std::to_string(size));
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Where {
    Card card;
    QString destination;
    QString skip;  // why the case cannot be made here
};

struct DestinationCase {
    const char* name;
    bool inside;
    bool exportReadsTheCard = true;  // the export opens recordings by QFileInfo, which cannot name bytes that are not UTF-8
    std::function<Where(const QString& root, std::optional<Mounted>& mount)> make;
};

Where Plain(const QString& root, const char* destination)
{
    Where w;
    if (!MakeCard(root + QStringLiteral("/sd"), w.card))
        w.skip = QStringLiteral("cannot make the card");
    QDir().mkpath(root + QStringLiteral("/out"));
    w.destination = root + QLatin1Char('/') + QLatin1String(destination);
    return w;
}

const DestinationCase kCases[] = {
    {"outside", false, true, [](const QString& root, auto&) { return Plain(root, "out"); }},
    {"card_top", true, true, [](const QString& root, auto&) { return Plain(root, "sd"); }},
    {"folder_opened", true, true, [](const QString& root, auto&) { return Plain(root, "sd/DCIM"); }},
    {"recording_folder", true, true, [](const QString& root, auto&) { return Plain(root, "sd/DCIM/Movie"); }},
    {"beside_the_recordings", true, true, [](const QString& root, auto&) { return Plain(root, "sd/MISC"); }},
    {"dot_dot", true, true, [](const QString& root, auto&) { return Plain(root, "out/../sd/MISC"); }},
    {"link_to_the_top", true, true,
     [](const QString& root, auto&) {
         Where w = Plain(root, "link");
         QFile::link(w.card.top, w.destination);
         return w;
     }},
    {"not_utf8", true, false,
     [](const QString& root, auto&) {
         Where w;
         const QString top = DecodeFileNameBytes(EncodeFileNameBytes(root) + "/card\xff");
         if (!MakeCard(top, w.card))
             w.skip = QStringLiteral("cannot make a folder named with \\xff");
         w.destination = top + QStringLiteral("/MISC");
         return w;
     }},
    {"bind_mount", true, true,
     [](const QString& root, std::optional<Mounted>& mount) {
         Where w = Plain(root, "bind/Movie");
         QDir().mkpath(root + QStringLiteral("/bind"));
         mount.emplace();
         if (!mount->Mount(EncodeFileNameBytes(w.card.opened), EncodeFileNameBytes(root + QStringLiteral("/bind")),
                           nullptr, MS_BIND, nullptr))
             w.skip = QStringLiteral("no bind mount here: ") + QString::fromLocal8Bit(strerror(errno));
         return w;
     }},
    {"other_letter_case", true, true,
     [](const QString& root, std::optional<Mounted>& mount) {
         Where w;
         const QString fs = root + QStringLiteral("/folded");
         QDir().mkpath(fs);
         mount.emplace();
         if (!mount->Mount("tmpfs", EncodeFileNameBytes(fs), "tmpfs", 0, "casefold")) {
             w.skip = QStringLiteral("no case-insensitive file system here: ") + QString::fromLocal8Bit(strerror(errno));
             return w;
         }
         if (!MakeCard(fs + QStringLiteral("/card"), w.card))
             w.skip = QStringLiteral("cannot make the card");
         w.destination = fs + QStringLiteral("/CARD/dcim/movie");
         return w;
     }},
};

class CardDestination : public testing::TestWithParam<DestinationCase> {};

TEST_P(CardDestination, RefusedByBackupExportAndSnapshot)
{
    const DestinationCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::optional<Mounted> mount;
    const Where w = c.make(dir.path(), mount);
    if (!w.skip.isEmpty())
        GTEST_SKIP() << w.skip.toStdString();
    const std::vector<std::string> before = Listing(w.card.top);
    ASSERT_FALSE(before.empty());

    // The rule itself, from the folder opened alone.
    EXPECT_EQ(!CardFolderHolding(w.destination, {w.card.opened}).isEmpty(), c.inside);

    SetFreeSpaceProbeForTesting([](const QString&) { return std::optional<std::uint64_t>(1u << 30); });
    const DestinationReport backup = CheckDestination(w.destination, 1, w.card.opened);
    SetFreeSpaceProbeForTesting(nullptr);
    EXPECT_EQ(backup.result == DestinationCheck::InsideCard, c.inside) << backup.detail.toStdString();
    if (!c.inside) {
        EXPECT_EQ(backup.result, DestinationCheck::Ok) << backup.detail.toStdString();
    }

    ExportRange range;
    range.recordings = {w.card.recording};
    range.inUs = 0;
    range.outUs = 1000000;
    ExportOptions options;
    options.destination = w.destination;
    options.cardFolder = w.card.opened;
    ExportProgress progress;
    const auto exported = RunExport(range, options, progress);
    ASSERT_FALSE(exported.has_value());  // the recording is not one: refused or not, nothing is written
    if (c.exportReadsTheCard) {
        EXPECT_EQ(exported.error().kind == ExportFailure::DestinationOnCard, c.inside)
            << exported.error().detail.toStdString();
    }

    EXPECT_EQ(InsideCard(w.destination, {w.card.opened, w.card.recordings}), c.inside);
    EXPECT_EQ(Listing(w.card.top), before);
}

INSTANTIATE_TEST_SUITE_P(Destinations, CardDestination, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The card's top by the names on the way to a card folder.
TEST(CardTop, FromTheFolderNames)
{
    EXPECT_EQ(CardTopOf(QStringLiteral("/media/sd/DCIM")), "/media/sd");
    EXPECT_EQ(CardTopOf(QStringLiteral("/media/sd/DCIM/Movie/RO")), "/media/sd");
    EXPECT_EQ(CardTopOf(QStringLiteral("/media/sd/dcim/100MEDIA")), "/media/sd");
    EXPECT_EQ(CardTopOf(QStringLiteral("/media/sd/Normal/Front")), "/media/sd");
    EXPECT_EQ(CardTopOf(QStringLiteral("/media/sd/event/back")), "/media/sd");
    EXPECT_EQ(CardTopOf(QStringLiteral("/DCIM")), "/");
    EXPECT_EQ(CardTopOf(QStringLiteral("/media/sd/Recordings")), "");
    EXPECT_EQ(CardTopOf(QStringLiteral("/home/user/Normal")), "");  // no channel folder in it
}

}  // namespace
}  // namespace korvane
