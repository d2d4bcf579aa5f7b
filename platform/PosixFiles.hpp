// PosixFiles: the few file-descriptor and directory helpers the file-backed stand-ins share.
//
//   if (int failure = readAll(fd, text); failure != 0) log(failure);
//   std::optional<std::filesystem::path> data = userBaseDirectory("XDG_DATA_HOME", ".local/share");
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zanthe {

// Writes every byte, retrying after signals. 0, or the errno of the failure. Async-signal-safe
// (only write(2) and errno), so crash handlers may call it.
int writeAll(int fd, std::string_view data);
// Appends everything up to the end of the file to `out`. 0, or the errno of the failure.
int readAll(int fd, std::string& out);
// Flushes a directory's entries (after a rename or unlink in it); failures are ignored.
void syncDirectory(const std::filesystem::path& directory);

// A per-user base directory in the XDG manner: $<variable> when it is an absolute path, else
// $HOME/<homeRelative>; nothing when neither is usable.
std::optional<std::filesystem::path> userBaseDirectory(const char* variable,
                                                       std::string_view homeRelative);

}  // namespace zanthe
