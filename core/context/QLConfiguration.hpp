// QLConfiguration: one of the older layer's keyed configuration stores, kept in the user-defaults
// database under a domain named from its suffix. The newer layer reads the older installation id
// from the store with the suffix "QLDevice".
//
//   auto store = QLConfiguration::configurationWithSuffix("QLDevice");
//   auto id = store->objectForKeyedSubscript(QLConfiguration::kDeviceInstallationIdKey);
//
// The working values are read from the database when the store is made; `setObject` changes
// them in memory and `synchronize` writes them back. Owner of the working values: one mutex.
// It lives in the core so that the newer layer can read a store without linking the older layer.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "interfaces/QLPConfiguration.hpp"
#include "platform/UserDefaults.hpp"

namespace zanthe {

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
      std::shared_ptr<UserDefaults> defaults = UserDefaults::standard());

  // REQUIRES: defaults is not null.
  QLConfiguration(const std::optional<std::string>& suffix, std::shared_ptr<UserDefaults> defaults);

  static std::string domainFor(const std::optional<std::string>& suffix);

  const std::string& domainName() const { return domainName_; }

  // Merges the entries of a JSON object into the working values; anything else is ignored.
  void addEntriesFromDictionary(const Value& entries);

  std::optional<Value> objectForKeyedSubscript(const std::string& key) const;

  // A null value removes the key.
  void setObject(Value value, const std::string& key);

  bool synchronize() override;

  std::string debugDescription() const;

 private:
  const std::shared_ptr<UserDefaults> defaults_;
  const std::string domainName_;
  mutable std::mutex mutex_;
  Value dictionary_;
};

}  // namespace zanthe
