// QLSharedConfiguration: the older layer's process-wide configuration, holding the rules-API
// endpoint and the installation identifier in the keyed store without suffix, over the built-in
// defaults.
//
//   auto& config = QLSharedConfiguration::sharedConfiguration();
//   Url endpoint = config.endpointAddress();
//   config.setEndpointAddress(*Url::parse("https://api.example.com/zantheapi-v1"));
//
// A key the store lacks reads the built-in default. The installation identifier is made (a random
// UUID) on first read when the store holds none, and written to the database at once so that it
// survives a restart. Threads: the store's mutex owns the values; the identifier's creation is
// guarded by this object's mutex so two first reads give one identifier.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/context/QLConfiguration.hpp"
#include "interfaces/QLPConfiguration.hpp"
#include "platform/Url.hpp"
#include "platform/UserDefaults.hpp"

namespace zanthe {

class QLSharedConfiguration final : public QLPConfiguration {
 public:
  using Value = QLConfiguration::Value;

  static constexpr const char* kDebugDescriptionFormat = "{}\nendpointAddress: {}";

  // The one instance of the process, made on first call over `UserDefaults::standard()`.
  static QLSharedConfiguration& sharedConfiguration();

  // REQUIRES: configuration is not null. `defaults` is a JSON object of default values.
  QLSharedConfiguration(std::shared_ptr<QLConfiguration> configuration, Value defaults);

  const std::shared_ptr<QLConfiguration>& configuration() const { return configuration_; }

  std::optional<Value> objectForKeyedSubscript(const std::string& key) const;
  void setObject(Value value, const std::string& key);
  bool synchronize() override;

  // The stored endpoint, else the default one; nothing when neither is an absolute URL.
  std::optional<Url> endpointAddress() const;
  // Stores the endpoint under "QLDefaultsKeyEndpointURL" (not yet written: call synchronize).
  void setEndpointAddress(const Url& address);

  std::string installationID();

  std::string debugDescription() const;

 private:
  const std::shared_ptr<QLConfiguration> configuration_;
  const Value defaults_;
  std::mutex installationMutex_;  // serializes the first creation of the installation id
};

}  // namespace zanthe
