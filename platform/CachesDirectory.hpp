// CachesDirectory: where the framework keeps files the system may discard and the framework can
// rebuild (disk dictionaries, disk queues). Never used for secrets.
//
//   std::optional<std::filesystem::path> caches = CachesDirectory::url();
//   CachesDirectory::setOverride(testDir);  // tests
//
// The directory is $XDG_CACHE_HOME (when absolute), else $HOME/.cache, then "QLZantheSDK", then
// the host application's identifier when it names one plain folder. It is neither checked nor
// created here. Thread-safe.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zanthe {

class CachesDirectory {
 public:
  static constexpr std::string_view kFolderName = "QLZantheSDK";

  // Nothing when the machine names no cache directory (neither variable set).
  static std::optional<std::filesystem::path> url();
  // Replaces the answer of url() until reset with nullopt.
  static void setOverride(std::optional<std::filesystem::path> directory);
};

}  // namespace zanthe
