#include "platform/UserDefaults.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace zanthe {
namespace {

std::mutex& standardMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<UserDefaults>& standardSlot() {
  static std::shared_ptr<UserDefaults> slot;
  return slot;
}

}  // namespace

std::shared_ptr<UserDefaults> UserDefaults::standard() {
  std::lock_guard lock(standardMutex());
  auto& slot = standardSlot();
  if (!slot) slot = std::make_shared<FileUserDefaults>(FileUserDefaults::defaultFile());
  return slot;
}

void UserDefaults::setStandard(std::shared_ptr<UserDefaults> defaults) {
  std::lock_guard lock(standardMutex());
  standardSlot() = std::move(defaults);
}

FileUserDefaults::FileUserDefaults(std::filesystem::path file) : file_(std::move(file)) {
  load();
}

std::filesystem::path FileUserDefaults::defaultFile() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  return base / kDirectoryName / kFileName;
}

void FileUserDefaults::load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;  // unreadable now (permissions, transient): keep the file, start empty
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  Value parsed = Value::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) {
    std::filesystem::path aside = file_;
    aside += ".damaged";
    std::filesystem::rename(file_, aside, ec);
    return;
  }
  for (auto& [key, value] : parsed.items()) values_[key] = value;
}

std::optional<UserDefaults::Value> FileUserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void FileUserDefaults::setObject(const std::string& key, Value value) {
  std::lock_guard lock(mutex_);
  values_[key] = std::move(value);
  dirty_ = true;
}

void FileUserDefaults::removeObject(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (values_.erase(key) > 0) dirty_ = true;
}

bool FileUserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  if (!dirty_) return true;
  Value document = Value::object();
  for (const auto& [key, value] : values_) document[key] = value;
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  std::filesystem::path temporary = file_;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // A text that is not valid UTF-8 (a host may store any bytes) cannot go into a JSON file as it
    // is; its bad bytes become U+FFFD rather than making every other value unsaveable.
    out << document.dump(-1, ' ', false, Value::error_handler_t::replace);
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::filesystem::rename(temporary, file_, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace zanthe
