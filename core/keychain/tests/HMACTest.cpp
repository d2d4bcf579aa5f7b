/*
 * Compares the digest function with known results for each algorithm. The table drives one
 * parameterized test, whose rows cover the empty text, a short ASCII text and text with multi-byte
 * characters. Input with an embedded NUL has a test of its own, because the table holds C strings.
 */
#include "core/keychain/HMAC.hpp"

#include <gtest/gtest.h>

namespace zanthe {
namespace {

// The text becomes a string_view by searching for its terminating NUL, so a row cannot contain a
// NUL byte inside its text.
struct DigestCase {
  const char* text;
  HMACAlgo algo;
  const char* hex;
};

// Published vectors (RFC 1321, FIPS 180-4 examples) plus a text outside ASCII, checked against
// an independent implementation.
constexpr DigestCase kCases[] = {
    {"", HMACAlgo::MD5, "d41d8cd98f00b204e9800998ecf8427e"},
    {"", HMACAlgo::SHA1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"", HMACAlgo::SHA224, "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
    {"", HMACAlgo::SHA256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"", HMACAlgo::SHA384,
     "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898"
     "b95b"},
    {"", HMACAlgo::SHA512,
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877e"
     "ec2f63b931bd47417a81a538327af927da3e"},
    {"abc", HMACAlgo::MD5, "900150983cd24fb0d6963f7d28e17f72"},
    {"abc", HMACAlgo::SHA1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"abc", HMACAlgo::SHA224, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {"abc", HMACAlgo::SHA256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abc", HMACAlgo::SHA384,
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c8"
     "25a7"},
    {"abc", HMACAlgo::SHA512,
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3fe"
     "ebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {"The quick brown fox jumps over the lazy dog", HMACAlgo::SHA1,
     "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
    {"Z\xc3\xbcrich \xe2\x9c\x93", HMACAlgo::MD5, "787bffb913eb208ada49108280a97cdd"},
    {"Z\xc3\xbcrich \xe2\x9c\x93", HMACAlgo::SHA1, "43afcbc6dd0de03f94692628010c0c0038b471d1"},
    {"Z\xc3\xbcrich \xe2\x9c\x93", HMACAlgo::SHA256,
     "cda96df1e1699e7873a8ff750a11c9f7772dcb8a2ac32de29490d4312f41599e"},
};

class HMACVectorTest : public testing::TestWithParam<DigestCase> {};

TEST_P(HMACVectorTest, MatchesPublishedDigest) {
  const DigestCase& c = GetParam();
  const std::string hex = HMAC::hash(c.text, c.algo);
  EXPECT_EQ(hex, c.hex);
  // Ties digestLength to the real output: MD5 has 16 bytes and must give 32 characters.
  EXPECT_EQ(hex.size(), 2 * digestLength(c.algo));
}

// Test names must be unique within a suite, and several rows share an algorithm, so the row index
// is appended: the row for "abc" with MD5 has index 6 and is named MD5_6.
std::string caseName(const testing::TestParamInfo<DigestCase>& info) {
  // Indexed by the enumerator's number, so the order must follow the declaration of HMACAlgo; a
  // new algorithm needs its name at the same position.
  static constexpr const char* kNames[] = {"MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512"};
  return std::string(kNames[static_cast<int>(info.param.algo)]) + "_" + std::to_string(info.index);
}

// Makes one test per table row, so a new row needs no further code.
INSTANTIATE_TEST_SUITE_P(KnownTexts, HMACVectorTest, testing::ValuesIn(kCases), caseName);

// The explicit length of 3 matters: built from the literal alone, the view would end at the NUL,
// hold just "a", and both digests would be equal.
TEST(HMACTest, DigestsEmbeddedNulBytes) {
  // The whole byte sequence counts, not a C string prefix of it.
  EXPECT_NE(HMAC::hash(std::string_view("a\0b", 3), HMACAlgo::SHA1),
            HMAC::hash("a", HMACAlgo::SHA1));
}

}  // namespace
}  // namespace zanthe
