#include "platform/NumberText.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace zanthe::internal {

std::string numberText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const double magnitude = std::fabs(value);
  std::array<char, 64> buffer{};
  // Plain decimals between 1e-4 and 2^54; beyond that the exponent form is the shorter text.
  const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 0x1.0p54);
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 plain ? std::chars_format::fixed : std::chars_format::scientific);
  std::string text(buffer.data(), end);
  if (plain && text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace zanthe::internal
