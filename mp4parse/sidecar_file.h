// Which file may be read as a recording's side-car, the one rule the viewer, the CLI and the
// export share: a regular file whose own name is no link (a link may lead off the card, to any
// file of the machine), checked before it is opened (a FIFO or a device would block the open or
// the read) and checked again on the file opened, so that nothing swapped in meanwhile is read.
#pragma once

#include <cstddef>
#include <string>

namespace korvane {

enum class SidecarState {
  Usable,      // a regular file, not reached through a link
  Missing,     // nothing of that name
  NotUsable,   // a link, a folder, a FIFO, a device or a socket: never opened
  Unreadable,  // a regular file that cannot be opened or read
};

// What the name `path` is, by lstat; nothing is opened.
SidecarState SidecarStateOf(const std::string& path);

// Reads at most `limit` bytes of the side-car at `path` into `bytes` when it is Usable (opened
// without following a link and without blocking); `bytes` is left empty otherwise.
SidecarState ReadSidecarBytes(const std::string& path, size_t limit, std::string& bytes);

}  // namespace korvane
