#include "core/context/QLConfiguration.hpp"

#include <utility>

namespace zanthe {

std::shared_ptr<QLConfiguration> QLConfiguration::configurationWithSuffix(
    const std::optional<std::string>& suffix, std::shared_ptr<UserDefaults> defaults) {
  return std::make_shared<QLConfiguration>(suffix, std::move(defaults));
}

QLConfiguration::QLConfiguration(const std::optional<std::string>& suffix,
                                 std::shared_ptr<UserDefaults> defaults)
    : defaults_(std::move(defaults)), domainName_(domainFor(suffix)) {
  auto stored = defaults_->objectForKey(domainName_);
  dictionary_ = stored && stored->is_object() ? *stored : Value::object();
}

std::string QLConfiguration::domainFor(const std::optional<std::string>& suffix) {
  if (!suffix || suffix->empty()) return kDomainPrefix;
  return std::string(kDomainPrefix) + "." + *suffix;
}

void QLConfiguration::addEntriesFromDictionary(const Value& entries) {
  if (!entries.is_object()) return;
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : entries.items()) dictionary_[key] = value;
}

std::optional<QLConfiguration::Value> QLConfiguration::objectForKeyedSubscript(
    const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = dictionary_.find(key);
  if (it == dictionary_.end() || it->is_null()) return std::nullopt;
  return *it;
}

void QLConfiguration::setObject(Value value, const std::string& key) {
  std::lock_guard lock(mutex_);
  if (value.is_null()) {
    dictionary_.erase(key);
  } else {
    dictionary_[key] = std::move(value);
  }
}

bool QLConfiguration::synchronize() {
  std::lock_guard lock(mutex_);
  defaults_->setObject(domainName_, dictionary_);
  return defaults_->synchronize();
}

std::string QLConfiguration::debugDescription() const {
  std::lock_guard lock(mutex_);
  // Stored texts may hold bytes that are not UTF-8; they show as U+FFFD instead of throwing.
  return domainName_ + ": " + dictionary_.dump(-1, ' ', false, Value::error_handler_t::replace);
}

}  // namespace zanthe
