// Keychain: the framework's three long-lived texts (the API key, the endpoint URL, the
// installation reference), one secret-store item each, named by a KeychainKeys case. Reports
// only through its results and writes one line per store call to the older layer's log
// (QLLogMsg), never the value.
//
//   Keychain keychain;
//   if (!keychain.get(KeychainKeys::installRef)) keychain.set(uuidText, KeychainKeys::installRef);
//
// Instances hold nothing but the store they use and are interchangeable. Reads are serialized by
// one process-wide lock, held across the store read and the log line: the log service must not
// read a keychain item. A write replaces the item in one step (add, or update when it exists), so
// a concurrent read sees the old or the new text, and a failed write keeps the old item.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SecretStore.hpp"

namespace zanthe {

// Raw values are what the older layer passes; equality and hashing follow them.
enum class KeychainKeys : int { apiKey = 0, urlKey = 1, installRef = 2 };

constexpr int rawValue(KeychainKeys key) {
  return static_cast<int>(key);
}
// The key for 0, 1 or 2; nothing for any other number.
std::optional<KeychainKeys> keychainKeysFromRawValue(int rawValue);
// ".zantheAccess.apiKey", ".zantheAccess.urlKey", ".zantheSDK.installRef".
std::string_view accountSuffix(KeychainKeys key);
// The account name: the host application's identifier (BundleInfo), or "Quillon" without
// one, followed by the key's suffix. Worked out anew at every call, so a later identifier
// takes effect.
std::string toString(KeychainKeys key);

class Keychain {
 public:
  static constexpr std::string_view kDefaultAccountPrefix = "Quillon";

  // Uses SecretStore::shared(), looked up at every call.
  Keychain() = default;
  explicit Keychain(std::shared_ptr<SecretStore> store);
  virtual ~Keychain() = default;

  // The item's text; nothing when there is no item, the store fails or the bytes are not UTF-8.
  // An item of zero bytes reads as "".
  virtual std::optional<std::string> get(KeychainKeys key) const;
  // True when the item now holds `value`. False, with nothing stored or logged, when `value` is
  // not valid UTF-8; false, with the old item kept, when the store fails.
  virtual bool set(std::string_view value, KeychainKeys key);
  // True when an item was removed; false when there was none or the store failed.
  virtual bool remove(KeychainKeys key);

 private:
  std::shared_ptr<SecretStore> store() const;

  std::shared_ptr<SecretStore> store_;
};

}  // namespace zanthe
