/*
 * Wraps POSIX reads and writes in loops that finish the whole transfer, flushes directories, and
 * finds per-user base directories from the environment.
 */
#include "platform/PosixFiles.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zanthe {

int writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write may be partial: if 4 of 10 bytes go out, the next round sends the other 6.
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int readAll(int fd, std::string& out) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    // On a later failure, out keeps what was appended so far.
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

void syncDirectory(const std::filesystem::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::optional<std::filesystem::path> userBaseDirectory(const char* variable,
                                                       std::string_view homeRelative) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return std::filesystem::path(value);
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::nullopt;
  // homeRelative must not start with a slash, because joining an absolute path discards home.
  return std::filesystem::path(home) / homeRelative;
}

}  // namespace zanthe
