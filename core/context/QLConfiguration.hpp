// QLConfiguration: one of the older layer's keyed configuration stores, kept in the user-defaults
// database under a domain named from its suffix. The newer layer reads the older installation id
// from the store with the suffix "QLDevice".
//
//   auto store = QLConfiguration::configurationWithSuffix("QLDevice");
//   auto id = store->objectForKeyedSubscript(QLConfiguration::kDeviceInstallationIdKey);
//
// The working values are read from the database when the store is made; `setObject` changes
// them in memory and `synchronize` writes them back. Owner of the working values: one mutex.
// Header-only so that the newer layer can read a store without linking the older layer.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/UserDefaults.hpp"

namespace zanthe {

class QLPConfiguration {
 public:
  virtual ~QLPConfiguration() = default;
  // Writes the working values to the database; false when that failed.
  virtual bool synchronize() = 0;
};

class QLConfiguration : public QLPConfiguration {
 public:
  using Value = UserDefaults::Value;

  // Known keys.
  static constexpr const char* kEndpointUrlKey = "QLDefaultsKeyEndpointURL";
  static constexpr const char* kInstallationUuidKey = "QLDefaultsKeyInstallationUUID";
  static constexpr const char* kDeviceInstallationIdKey = "QLDeviceInstallationID";
  // Suffix of the store that holds `kDeviceInstallationIdKey`.
  static constexpr const char* kDeviceSuffix = "QLDevice";
  // Domain of a store: this prefix, then "." and the suffix when there is one.
  static constexpr const char* kDomainPrefix = "QLConfiguration";

  static std::shared_ptr<QLConfiguration> configurationWithSuffix(
      const std::optional<std::string>& suffix,
      std::shared_ptr<UserDefaults> defaults = UserDefaults::standard()) {
    return std::make_shared<QLConfiguration>(suffix, std::move(defaults));
  }

  // REQUIRES: defaults is not null.
  QLConfiguration(const std::optional<std::string>& suffix, std::shared_ptr<UserDefaults> defaults)
      : defaults_(std::move(defaults)), domainName_(domainFor(suffix)) {
    auto stored = defaults_->objectForKey(domainName_);
    dictionary_ = stored && stored->is_object() ? *stored : Value::object();
  }

  static std::string domainFor(const std::optional<std::string>& suffix) {
    if (!suffix || suffix->empty()) return kDomainPrefix;
    return std::string(kDomainPrefix) + "." + *suffix;
  }

  const std::string& domainName() const { return domainName_; }

  // Merges the entries of a JSON object into the working values; anything else is ignored.
  void addEntriesFromDictionary(const Value& entries) {
    if (!entries.is_object()) return;
    std::lock_guard lock(mutex_);
    for (const auto& [key, value] : entries.items()) dictionary_[key] = value;
  }

  std::optional<Value> objectForKeyedSubscript(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = dictionary_.find(key);
    if (it == dictionary_.end() || it->is_null()) return std::nullopt;
    return *it;
  }

  // A null value removes the key.
  void setObject(Value value, const std::string& key) {
    std::lock_guard lock(mutex_);
    if (value.is_null()) {
      dictionary_.erase(key);
    } else {
      dictionary_[key] = std::move(value);
    }
  }

  bool synchronize() override {
    std::lock_guard lock(mutex_);
    defaults_->setObject(domainName_, dictionary_);
    return defaults_->synchronize();
  }

  std::string debugDescription() const {
    std::lock_guard lock(mutex_);
    // Stored texts may hold bytes that are not UTF-8; they show as U+FFFD instead of throwing.
    return domainName_ + ": " + dictionary_.dump(-1, ' ', false, Value::error_handler_t::replace);
  }

 private:
  const std::shared_ptr<UserDefaults> defaults_;
  const std::string domainName_;
  mutable std::mutex mutex_;
  Value dictionary_;
};

}  // namespace zanthe
