/*
 * Computes a digest with OpenSSL's one-shot EVP call and writes it as hexadecimal text. The
 * algorithm picks both the OpenSSL function and the expected length, and a result is returned only
 * when the two agree.
 */
#include "core/keychain/HMAC.hpp"

#include <openssl/evp.h>

#include <array>
#include <cstdlib>

namespace zanthe {
namespace {

const EVP_MD* digestFunction(HMACAlgo algo) {
  switch (algo) {
    case HMACAlgo::MD5:
      return EVP_md5();
    case HMACAlgo::SHA1:
      return EVP_sha1();
    case HMACAlgo::SHA224:
      return EVP_sha224();
    case HMACAlgo::SHA256:
      return EVP_sha256();
    case HMACAlgo::SHA384:
      return EVP_sha384();
    case HMACAlgo::SHA512:
      return EVP_sha512();
  }
  // Each enumerator returns above, so this is reached only by a number cast to the enum from
  // outside its cases.
  std::abort();
}

// Two characters per byte, high half first: 0xd4 gives "d4". Leading zeros are kept, so 0x0a gives
// "0a" and the text length stays fixed per algorithm.
std::string hexStringFromData(const unsigned char* bytes, std::size_t length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (std::size_t i = 0; i < length; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0f]);
  }
  return text;
}

}  // namespace

std::size_t digestLength(HMACAlgo algo) {
  switch (algo) {
    case HMACAlgo::MD5:
      return 16;
    case HMACAlgo::SHA1:
      return 20;
    case HMACAlgo::SHA224:
      return 28;
    case HMACAlgo::SHA256:
      return 32;
    case HMACAlgo::SHA384:
      return 48;
    case HMACAlgo::SHA512:
      return 64;
  }
  std::abort();
}

std::string HMAC::hash(std::string_view text, HMACAlgo algo) {
  // EVP_MAX_MD_SIZE has room for the largest digest OpenSSL produces; the part actually filled is
  // given by length.
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // EVP_Digest only fails when the library cannot allocate its context; the caller then gets the
  // empty text, which names no file.
  if (EVP_Digest(text.data(), text.size(), digest.data(), &length, digestFunction(algo), nullptr) !=
          1 ||
      length != digestLength(algo)) {
    return {};
  }
  return hexStringFromData(digest.data(), length);
}

}  // namespace zanthe
