#include "platform/CachesDirectory.hpp"

#include <mutex>
#include <string>

#include "platform/BundleInfo.hpp"
#include "platform/PosixFiles.hpp"

namespace zanthe {
namespace {

struct OverrideSlot {
  std::mutex mutex;
  std::optional<std::filesystem::path> directory;
};

OverrideSlot& overrideSlot() {
  static OverrideSlot* const slot = new OverrideSlot();  // never destroyed: used from exit handlers
  return *slot;
}

bool isPlainFolderName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::filesystem::path> CachesDirectory::url() {
  {
    OverrideSlot& slot = overrideSlot();
    std::lock_guard lock(slot.mutex);
    if (slot.directory) return slot.directory;
  }
  const auto base = userBaseDirectory("XDG_CACHE_HOME", ".cache");
  if (!base) return std::nullopt;
  std::filesystem::path directory = *base / kFolderName;
  if (auto identifier = BundleInfo::current().mainBundleIdentifier;
      identifier && isPlainFolderName(*identifier)) {
    directory /= *identifier;
  }
  return directory;
}

void CachesDirectory::setOverride(std::optional<std::filesystem::path> directory) {
  OverrideSlot& slot = overrideSlot();
  std::lock_guard lock(slot.mutex);
  slot.directory = std::move(directory);
}

}  // namespace zanthe
