// readTextFile: a whole file as text, or a message naming why it does not read ("cannot open
// PATH", "PATH is a directory, not a file", "cannot read PATH").
//
//   std::string text, error;
//   if (!readTextFile(path, text, error)) std::cerr << error << "\n";
#pragma once

#include <string>

namespace zanthe {

bool readTextFile(const std::string& path, std::string& text, std::string& error);

}  // namespace zanthe
