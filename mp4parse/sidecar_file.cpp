#include "mp4parse/sidecar_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {

SidecarState SidecarStateOf(const std::string& path) {
  if (path.empty()) return SidecarState::Missing;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? SidecarState::Missing
                                                                                  : SidecarState::Unreadable;
  return S_ISREG(st.st_mode) ? SidecarState::Usable : SidecarState::NotUsable;
}

SidecarState ReadSidecarBytes(const std::string& path, size_t limit, std::string& bytes) {
  bytes.clear();
  const SidecarState before = SidecarStateOf(path);
  if (before != SidecarState::Usable) return before;
  // O_NOFOLLOW refuses a link put in its place since; O_NONBLOCK keeps a FIFO from holding the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? SidecarState::NotUsable : SidecarState::Unreadable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return SidecarState::NotUsable;
  }
  bytes.resize(limit);
  size_t got = 0;
  while (got < limit) {
    const ssize_t n = ::read(fd, bytes.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      bytes.clear();
      return SidecarState::Unreadable;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return SidecarState::Usable;
}

}  // namespace korvane
