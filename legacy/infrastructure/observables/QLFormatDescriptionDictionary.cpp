/*
 * Measures every key to find the widest, then writes the lines in a second pass. Both passes use
 * the same length function, so the unsigned subtraction that gives the padding cannot wrap below
 * zero.
 */
#include "legacy/infrastructure/observables/QLFormatDescriptionDictionary.hpp"

#include <algorithm>

namespace zanthe {

std::size_t QLUtf16Length(const std::string& text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
    }
    // A sequence cut off by the end of the text is counted byte by byte: a final E2 98 gives two
    // units.
    if (i + length > text.size()) length = 1;
    units += length == 4 ? 2 : 1;  // beyond the basic plane: a surrogate pair
    i += length;
  }
  return units;
}

std::string QLFormatDescriptionDictionary(const QLDescriptionDictionary& dictionary) {
  std::size_t width = 0;
  for (const auto& [key, value] : dictionary) width = std::max(width, QLUtf16Length(key));
  std::string text;
  for (const auto& [key, value] : dictionary) {
    text += key;
    text.append(width - QLUtf16Length(key), ' ');
    text += ": ";
    text += value;
    text += '\n';
  }
  return text;
}

}  // namespace zanthe
