// UserDefaults: the process's small persisted key-value store for settings (the stand-in for the
// phone OS's defaults database). Values are JSON values; keys are texts.
//
//   auto defaults = UserDefaults::standard();
//   defaults->setObject("QLDeviceInstallationID", "9B0C…"); defaults->synchronize();
//
// `standard()` is a `FileUserDefaults` in the user's data directory unless a host or a test
// installs another store with `setStandard`. Every implementation is safe from any thread.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zanthe {

class UserDefaults {
 public:
  using Value = nlohmann::ordered_json;

  virtual ~UserDefaults() = default;

  virtual std::optional<Value> objectForKey(const std::string& key) const = 0;
  virtual void setObject(const std::string& key, Value value) = 0;
  virtual void removeObject(const std::string& key) = 0;
  // Writes pending changes to storage; false when that failed (the values stay in memory).
  virtual bool synchronize() = 0;

  static std::shared_ptr<UserDefaults> standard();
  static void setStandard(std::shared_ptr<UserDefaults> defaults);
};

// A store kept as one JSON object in a file, read once when made and written whole, through a
// temporary file renamed into place, by `synchronize`. A file that does not hold a JSON object is
// moved aside to "<file>.damaged" (so its bytes are not lost) and the store starts empty.
// Owner of the values: one mutex.
class FileUserDefaults : public UserDefaults {
 public:
  static constexpr const char* kFileName = "UserDefaults.json";
  static constexpr const char* kDirectoryName = "QLZantheSDK";

  explicit FileUserDefaults(std::filesystem::path file);

  // "$XDG_DATA_HOME/QLZantheSDK/UserDefaults.json", or below "$HOME/.local/share" when
  // XDG_DATA_HOME is unset or relative.
  static std::filesystem::path defaultFile();

  const std::filesystem::path& file() const { return file_; }

  std::optional<Value> objectForKey(const std::string& key) const override;
  void setObject(const std::string& key, Value value) override;
  void removeObject(const std::string& key) override;
  bool synchronize() override;

 private:
  void load();

  const std::filesystem::path file_;
  mutable std::mutex mutex_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
};

}  // namespace zanthe
