#pragma once
// Whether a destination lies on the card: the one rule for "inside the card", by filesystem
// identity. The folders of the card are each folder given (the folder the user opened, the
// folders the recordings lie in) and the card's top above it: the folder that holds a "DCIM"
// folder on the way to it, or the one that holds a Normal/Front-like pair ("Normal", "Event",
// "Parking" or "Manual" with "Front", "Back" or "Rear" in it). The destination, resolved (the
// deepest part of it that exists, links followed), is inside when it or any folder above it has
// the device and inode of one of those folders: another spelling of the same folder (letter
// case on a case-insensitive filesystem, a bind mount, a link, bytes that are not UTF-8) is the
// same folder. Paths are in the file-name form of file_name_bytes.h.
#include <QString>
#include <QStringList>

namespace korvane {

// The card's top for `folder` by the rule above, or an empty string when its names say none.
QString CardTopOf(const QString& folder);

// The folder of `cardFolders` (or the card top of one) that `destination` is or lies below;
// empty when it lies outside all of them.
QString CardFolderHolding(const QString& destination, const QStringList& cardFolders);

}  // namespace korvane
