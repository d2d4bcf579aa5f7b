// readTextFile: a whole file as text, or a message naming why it does not read ("cannot open
// PATH", "PATH is a directory, not a file", "cannot read PATH").
//
//   std::string text, error;
//   if (!readTextFile(path, text, error)) std::cerr << error << "\n";
//
// readPageFile: a zone page file, read and decoded; the text goes to `text` too, for serving as
// it is. On failure the message is readTextFile's, or "PATH is not a valid zone page: ...". What
// the page's reading only logs (a geofeature left out as impossible geometry, a condition text
// that does not read) goes to `warnings` when given, so a zone author sees it in the output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "zones/Page.hpp"

namespace zanthe {

bool readTextFile(const std::string& path, std::string& text, std::string& error);
std::optional<Page> readPageFile(const std::string& path, std::string& text, std::string& error,
                                 std::vector<std::string>* warnings = nullptr);

}  // namespace zanthe
