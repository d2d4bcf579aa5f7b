// QLFormatDescriptionDictionary: lays text pairs out as aligned lines "key: value\n", each key
// padded on the right with blanks to the longest key (lengths in UTF-16 units), in the given
// order. For assertion reports in the log files.
//
//   QLFormatDescriptionDictionary({{"a", "1"}, {"long", "2"}});  // "a   : 1\nlong: 2\n"
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zanthe {

using QLDescriptionDictionary = std::vector<std::pair<std::string, std::string>>;

// Empty for no pairs.
std::string QLFormatDescriptionDictionary(const QLDescriptionDictionary& dictionary);

// The number of UTF-16 units of a UTF-8 text (a malformed byte counts as one unit).
std::size_t QLUtf16Length(const std::string& text);

}  // namespace zanthe
