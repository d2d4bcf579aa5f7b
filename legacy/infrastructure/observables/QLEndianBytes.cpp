/*
 * Packs the low 32 bits of an integer into four bytes and unpacks them by shifting, so the result
 * depends on the requested order and not on how the processor stores integers. The host-order pair
 * only passes the code from QLHostEndianness to the general pair.
 */
#include "legacy/infrastructure/observables/QLEndianBytes.hpp"

#include <bit>

namespace zanthe {

std::optional<QLEndianBytes> QLCreateEndianBytesFromInteger(std::int64_t value,
                                                            std::int64_t byteOrder) {
  if (byteOrder == QLByteOrderNone) return std::nullopt;
  const auto v = static_cast<std::uint64_t>(value);
  QLEndianBytes bytes{};
  for (int k = 0; k < 4; ++k) {
    const auto byte = static_cast<std::uint8_t>((v >> (8 * k)) & 0xFF);
    // k counts from the least significant byte: for 0x01020304, k = 0 gives 04, which goes to
    // index 0 in little-endian order and to index 3 otherwise.
    bytes[byteOrder == QLByteOrderLittleEndian ? k : 3 - k] = byte;
  }
  return bytes;
}

std::int64_t QLCreateIntegerFromEndianBytes(const std::uint8_t* bytes, std::int64_t byteOrder) {
  if (byteOrder == QLByteOrderNone) return 0;
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    const std::uint32_t byte = bytes[byteOrder == QLByteOrderLittleEndian ? k : 3 - k];
    v |= byte << (8 * k);
  }
  // Going through the signed 32-bit type extends the sign: FF FF FF FF gives -1, not 4294967295.
  return static_cast<std::int32_t>(v);
}

std::int64_t QLHostEndianness() {
  static const std::int64_t code =
      std::endian::native == std::endian::little ? QLByteOrderLittleEndian : QLByteOrderBigEndian;
  return code;
}

std::optional<QLEndianBytes> QLCreateBytesFromInteger(std::int64_t value) {
  return QLCreateEndianBytesFromInteger(value, QLHostEndianness());
}

std::int64_t QLCreateIntegerFromBytes(const std::uint8_t* bytes) {
  return QLCreateIntegerFromEndianBytes(bytes, QLHostEndianness());
}

}  // namespace zanthe
