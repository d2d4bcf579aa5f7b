// Four-byte integer coding in a chosen byte order, for the older layer's binary fields.
//
//   auto bytes = QLCreateEndianBytesFromInteger(0x01020304, QLByteOrderLittleEndian);  // 04 03 02
//   01 std::int64_t v = QLCreateIntegerFromEndianBytes(bytes->data(), QLByteOrderLittleEndian);
//
// Byte-order codes: 0 none, 2 little-endian, any other value big-endian. Only the low 32 bits of
// a value count; reading gives the signed 32-bit value extended to 64 bits, so the two functions
// are inverse for every 32-bit value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace zanthe {

inline constexpr std::int64_t QLByteOrderNone = 0;
inline constexpr std::int64_t QLByteOrderBigEndian = 1;
inline constexpr std::int64_t QLByteOrderLittleEndian = 2;

using QLEndianBytes = std::array<std::uint8_t, 4>;

// Nothing for code 0.
std::optional<QLEndianBytes> QLCreateEndianBytesFromInteger(std::int64_t value,
                                                            std::int64_t byteOrder);
// REQUIRES: bytes points at 4 readable bytes (unless byteOrder is 0). Code 0 gives 0.
std::int64_t QLCreateIntegerFromEndianBytes(const std::uint8_t* bytes, std::int64_t byteOrder);

// The host's code: 2 on the processors this runs on.
std::int64_t QLHostEndianness();
std::optional<QLEndianBytes> QLCreateBytesFromInteger(std::int64_t value);
std::int64_t QLCreateIntegerFromBytes(const std::uint8_t* bytes);

}  // namespace zanthe
