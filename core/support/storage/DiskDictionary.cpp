#include "core/support/storage/DiskDictionary.hpp"

#include <system_error>

#include "core/keychain/HMAC.hpp"

namespace zanthe::internal {

std::expected<std::filesystem::path, Error> DiskDictionaryFiles::createDirectory(
    std::string_view name) {
  if (auto valid = DiskUtil::validateStorageName(name); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  auto caches = DiskUtil::getCacheDirectoryUrl();
  if (!caches) return std::unexpected(std::move(caches.error()));
  std::filesystem::path directory = *caches / kFolderName / name;
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) return std::unexpected(DiskUtil::fileSystemError(ec));
  return directory;
}

std::string DiskDictionaryFiles::fileName(std::string_view key) {
  std::string name(kFilePrefix);
  name += HMAC::hash(key, HMACAlgo::SHA1);
  name += kFileExtension;
  return name;
}

}  // namespace zanthe::internal
