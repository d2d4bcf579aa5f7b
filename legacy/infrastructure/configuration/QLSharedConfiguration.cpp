/*
 * Layers a writable key-value store over a read-only JSON object of defaults: reads try the store
 * first and fall back to the defaults, while writes go to the store alone. The endpoint and the
 * installation identifier are typed views on keys of that same store, so a value set through the
 * general setter shows up in them too. The setters do not synchronize the store; creating the
 * identifier does.
 */
#include "legacy/infrastructure/configuration/QLSharedConfiguration.hpp"

#include <fmt/format.h>

#include <utility>

#include "legacy/infrastructure/configuration/QLZantheConfigurationDefaults.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

QLSharedConfiguration& QLSharedConfiguration::sharedConfiguration() {
  // Never destroyed: exit handlers may still read it.
  static QLSharedConfiguration* const shared = new QLSharedConfiguration(
      QLConfiguration::configurationWithSuffix(std::nullopt), QLZantheConfigurationDefaults());
  return *shared;
}

// Defaults of another kind than a JSON object are replaced by an empty one, so the key lookups
// below can rely on an object.
QLSharedConfiguration::QLSharedConfiguration(std::shared_ptr<QLConfiguration> configuration,
                                             Value defaults)
    : configuration_(std::move(configuration)),
      defaults_(defaults.is_object() ? std::move(defaults) : Value::object()) {}

std::optional<QLSharedConfiguration::Value> QLSharedConfiguration::objectForKeyedSubscript(
    const std::string& key) const {
  if (auto stored = configuration_->objectForKeyedSubscript(key)) return stored;
  auto it = defaults_.find(key);
  // A null default counts as absent.
  if (it == defaults_.end() || it->is_null()) return std::nullopt;
  return *it;
}

void QLSharedConfiguration::setObject(Value value, const std::string& key) {
  configuration_->setObject(std::move(value), key);
}

bool QLSharedConfiguration::synchronize() {
  return configuration_->synchronize();
}

std::optional<Url> QLSharedConfiguration::endpointAddress() const {
  auto parse = [](const std::optional<Value>& v) -> std::optional<Url> {
    if (!v || !v->is_string()) return std::nullopt;
    auto url = Url::parse(v->get<std::string>());
    // Both scheme and host are required: a stored "example/v1" is passed over and the default is
    // tried instead.
    if (!url || url->scheme().empty() || url->host().empty()) return std::nullopt;
    return url;
  };
  if (auto stored =
          parse(configuration_->objectForKeyedSubscript(QLConfiguration::kEndpointUrlKey))) {
    return stored;
  }
  auto it = defaults_.find(QLConfiguration::kEndpointUrlKey);
  return it == defaults_.end() ? std::nullopt : parse(*it);
}

void QLSharedConfiguration::setEndpointAddress(const Url& address) {
  configuration_->setObject(address.toString(), QLConfiguration::kEndpointUrlKey);
}

std::string QLSharedConfiguration::installationID() {
  std::lock_guard lock(installationMutex_);
  auto stored = configuration_->objectForKeyedSubscript(QLConfiguration::kInstallationUuidKey);
  // A stored value that is not a string, or is empty, counts as missing and is overwritten with a
  // new identifier.
  if (stored && stored->is_string() && !stored->get<std::string>().empty()) {
    return stored->get<std::string>();
  }
  auto made = Uuid::random().toString();
  configuration_->setObject(made, QLConfiguration::kInstallationUuidKey);
  configuration_->synchronize();
  return made;
}

std::string QLSharedConfiguration::debugDescription() const {
  auto endpoint = endpointAddress();
  return fmt::format(fmt::runtime(kDebugDescriptionFormat), configuration_->debugDescription(),
                     endpoint ? endpoint->toString() : "(none)");
}

}  // namespace zanthe
