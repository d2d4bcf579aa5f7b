/*
 * Turns a key of any length and characters into a fixed-length file name without slashes.
 */
#include "core/support/storage/DiskDictionary.hpp"

#include "core/keychain/HMAC.hpp"

namespace zanthe::internal {

std::string DiskDictionaryFiles::fileName(std::string_view key) {
  std::string name(kFilePrefix);
  name += HMAC::hash(key, HMACAlgo::SHA1);
  name += kFileExtension;
  return name;
}

}  // namespace zanthe::internal
