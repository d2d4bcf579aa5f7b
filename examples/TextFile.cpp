#include "examples/TextFile.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/Json.hpp"

namespace zanthe {

bool readTextFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  // A directory opens like a file and then reads as nothing: name it, not "invalid JSON".
  std::error_code kindError;
  if (std::filesystem::is_directory(path, kindError)) {
    error = path + " is a directory, not a file";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = "cannot read " + path;
    return false;
  }
  text = buffer.str();
  return true;
}

std::optional<Page> readPageFile(const std::string& path, std::string& text, std::string& error) {
  if (!readTextFile(path, text, error)) return std::nullopt;
  auto page = json::decode<Page>(text);
  if (!page) {
    error = path + " is not a valid zone page: " + page.error().description();
    return std::nullopt;
  }
  return std::move(*page);
}

}  // namespace zanthe
