#include "platform/card_folders.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "platform/file_name_bytes.h"

namespace korvane {
namespace {

using Identity = std::pair<dev_t, ino_t>;

std::optional<Identity> FolderIdentity(const QByteArray& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

// The path with its links resolved, or empty when it does not exist.
QByteArray Resolved(const QByteArray& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.constData(), buf) ? QByteArray(buf) : QByteArray();
}

// The deepest existing folder of `path` (made absolute and cleaned as folders are made), resolved.
QByteArray DeepestExisting(const QString& path)
{
    QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!at.isEmpty()) {
        if (const QByteArray real = Resolved(EncodeFileNameBytes(at)); !real.isEmpty())
            return real;
        if (at == QLatin1String("/"))
            break;
        const qsizetype slash = at.lastIndexOf(QLatin1Char('/'));
        at = slash <= 0 ? QStringLiteral("/") : at.left(slash);
    }
    return {};
}

bool OneOf(const QString& nameLower, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (nameLower == QLatin1String(n))
            return true;
    return false;
}

bool ModeFolder(const QString& lower) { return OneOf(lower, {"normal", "event", "parking", "manual"}); }
bool ChannelFolder(const QString& lower) { return OneOf(lower, {"front", "back", "rear"}); }

}  // namespace

QString CardTopOf(const QString& folder)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QStringList parts = clean.split(QLatin1Char('/'));  // parts[0] is the empty root
    const auto top = [&](qsizetype i) {
        const QString t = parts.mid(0, i).join(QLatin1Char('/'));
        return t.isEmpty() ? QStringLiteral("/") : t;
    };
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (parts[i].toLower() == QLatin1String("dcim"))
            return top(i);
    for (qsizetype i = parts.size() - 1; i >= 1; --i) {
        if (!ModeFolder(parts[i].toLower()))
            continue;
        if (i + 1 < parts.size() && ChannelFolder(parts[i + 1].toLower()))
            return top(i);
        if (i + 1 == parts.size()) {
            // The mode folder opened itself: a card when a channel folder is in it.
            const QDir dir(clean);
            for (const QString& child : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
                if (ChannelFolder(child.toLower()))
                    return top(i);
        }
    }
    return {};
}

QString CardFolderHolding(const QString& destination, const QStringList& cardFolders)
{
    std::vector<std::pair<Identity, QString>> card;
    for (const QString& folder : cardFolders) {
        if (folder.isEmpty())
            continue;
        // The top by the names given and by the names the links lead to.
        const QByteArray real = Resolved(EncodeFileNameBytes(folder));
        for (const QString& f : {folder, CardTopOf(folder), real.isEmpty() ? QString() : CardTopOf(DecodeFileNameBytes(real))}) {
            if (f.isEmpty())
                continue;
            if (const auto id = FolderIdentity(EncodeFileNameBytes(f)))
                card.emplace_back(*id, f);
        }
    }
    QByteArray at = DeepestExisting(destination);
    while (!at.isEmpty()) {
        if (const auto id = FolderIdentity(at)) {
            for (const auto& [cardId, name] : card)
                if (*id == cardId)
                    return name;
        }
        if (at == "/")
            break;
        const qsizetype slash = at.lastIndexOf('/');
        at = slash <= 0 ? QByteArray("/") : at.left(slash);
    }
    return {};
}

}  // namespace korvane
