// FakeSecretStore: an in-memory SecretStore whose calls can be made to fail, for tests of what
// sits on the keychain.
//
//   auto store = std::make_shared<FakeSecretStore>();
//   store->failWrites(SecretStatus::io);  // every add/update now fails and changes nothing
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/SecretStore.hpp"

namespace zanthe {

// Thread-safe: one mutex guards the items, the failure settings and the call record.
class FakeSecretStore final : public SecretStore {
 public:
  SecretReadResult copy(std::string_view account) const override;
  std::int32_t add(std::string_view account, std::string_view data) override;
  std::int32_t update(std::string_view account, std::string_view data) override;
  std::int32_t remove(std::string_view account) override;

  // A status (not success) that every later add/update/remove, or copy, gives; nullopt heals.
  void failWrites(std::optional<std::int32_t> status);
  void failReads(std::optional<std::int32_t> status);

  // The stored bytes, bypassing the failure settings.
  std::optional<std::string> item(const std::string& account) const;
  void putItem(const std::string& account, std::string data);
  // Names of the calls made so far ("copy", "add", "update", "remove"), in order.
  std::vector<std::string> calls() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> items_;
  std::optional<std::int32_t> writeFailure_;
  std::optional<std::int32_t> readFailure_;
  mutable std::vector<std::string> calls_;
};

}  // namespace zanthe
