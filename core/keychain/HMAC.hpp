// HMAC: the plain published digest of a string's UTF-8 bytes as lower-case hexadecimal text.
// No key takes part (despite the name), so the same string gives the same text on every device;
// the disk dictionary names its files with it.
//
//   std::string name = HMAC::hash("zone-42", HMACAlgo::SHA1);  // 40 hex digits
//   HMAC::hash("", HMACAlgo::MD5);  // "d41d8cd98f00b204e9800998ecf8427e"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zanthe {

enum class HMACAlgo { MD5, SHA1, SHA224, SHA256, SHA384, SHA512 };

// Bytes of the digest: 16, 20, 28, 32, 48, 64.
std::size_t digestLength(HMACAlgo algo);

class HMAC {
 public:
  HMAC() = delete;

  // The digest of the bytes of `text` (taken as they are: a std::string already holds UTF-8),
  // as 2 * digestLength(algo) characters from 0-9 and a-f. Thread-safe.
  static std::string hash(std::string_view text, HMACAlgo algo);
};

}  // namespace zanthe
