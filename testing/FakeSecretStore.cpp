#include "testing/FakeSecretStore.hpp"

namespace zanthe {

SecretReadResult FakeSecretStore::copy(std::string_view account) const {
  std::lock_guard lock(mutex_);
  calls_.emplace_back("copy");
  if (readFailure_) return {*readFailure_, {}};
  const auto it = items_.find(account);
  if (it == items_.end()) return {SecretStatus::itemNotFound, {}};
  return {SecretStatus::success, it->second};
}

std::int32_t FakeSecretStore::add(std::string_view account, std::string_view data) {
  std::lock_guard lock(mutex_);
  calls_.emplace_back("add");
  if (writeFailure_) return *writeFailure_;
  if (items_.contains(account)) return SecretStatus::duplicateItem;
  items_.emplace(std::string(account), std::string(data));
  return SecretStatus::success;
}

std::int32_t FakeSecretStore::update(std::string_view account, std::string_view data) {
  std::lock_guard lock(mutex_);
  calls_.emplace_back("update");
  if (writeFailure_) return *writeFailure_;
  const auto it = items_.find(account);
  if (it == items_.end()) return SecretStatus::itemNotFound;
  it->second = std::string(data);
  return SecretStatus::success;
}

std::int32_t FakeSecretStore::remove(std::string_view account) {
  std::lock_guard lock(mutex_);
  calls_.emplace_back("remove");
  if (writeFailure_) return *writeFailure_;
  const auto it = items_.find(account);
  if (it == items_.end()) return SecretStatus::itemNotFound;
  items_.erase(it);
  return SecretStatus::success;
}

void FakeSecretStore::failWrites(std::optional<std::int32_t> status) {
  std::lock_guard lock(mutex_);
  writeFailure_ = status;
}

void FakeSecretStore::failReads(std::optional<std::int32_t> status) {
  std::lock_guard lock(mutex_);
  readFailure_ = status;
}

std::optional<std::string> FakeSecretStore::item(const std::string& account) const {
  std::lock_guard lock(mutex_);
  const auto it = items_.find(account);
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

void FakeSecretStore::putItem(const std::string& account, std::string data) {
  std::lock_guard lock(mutex_);
  items_[account] = std::move(data);
}

std::vector<std::string> FakeSecretStore::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace zanthe
