// Uuid: a 128-bit universally unique identifier in its standard text form.
//
//   Uuid id = Uuid::random();
//   std::optional<Uuid> same = Uuid::fromString(id.toString());
//
// Text form: 36 characters, 32 hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by
// hyphens. Parsing accepts either letter case; printing always writes upper case.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zanthe {

class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // The nil UUID (all zero).
  constexpr Uuid() = default;
  constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  // A random (version 4) UUID from the system's random source.
  static Uuid random();
  // Nothing unless `text` is exactly the standard text form.
  static std::optional<Uuid> fromString(std::string_view text);

  std::string toString() const;
  const Bytes& bytes() const { return bytes_; }

  auto operator<=>(const Uuid&) const = default;

 private:
  Bytes bytes_{};
};

}  // namespace zanthe

template <>
struct std::hash<zanthe::Uuid> {
  std::size_t operator()(const zanthe::Uuid& id) const noexcept {
    std::size_t h = 0;
    for (std::uint8_t b : id.bytes()) h = h * 131 + b;
    return h;
  }
};
