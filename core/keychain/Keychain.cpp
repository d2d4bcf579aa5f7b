/*
 * Reads, writes and deletes the framework's texts in a secret store, under account names built
 * from the host identifier and a suffix per key. Each operation resolves the account and the
 * store, calls the store, logs the numeric status and reduces it to an optional or a bool. Text is
 * checked as UTF-8 on the way in and on the way out, since an item may hold bytes that did not
 * come through set.
 */
#include "core/keychain/Keychain.hpp"

#include <cstdint>
#include <mutex>

#include "core/logging/QLLogMsg.hpp"
#include "platform/BundleInfo.hpp"

namespace zanthe {
namespace {

// Severity of every keychain line in the older layer's log: routine.
constexpr std::int32_t kLogSeverity = 0;

constexpr std::string_view kGetFunction = "get(forKey:)";
constexpr std::string_view kSetFunction = "set(value:forKey:)";
constexpr std::string_view kDeleteFunction = "delete(forKey:)";

std::mutex& readLock() {
  static std::mutex* const lock = new std::mutex();  // never destroyed: one for the process
  return *lock;
}

void writeLogLine(std::string_view function, std::int64_t line, std::string message) {
  // Without a log the line is dropped, and the keychain operation goes on as before.
  if (auto log = QLLogMsg::sharedLogMsg()) log->output(kLogSeverity, function, line, message);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xe0) == 0xc0) {
      length = 2;
      codePoint = c & 0x1f;
    } else if ((c & 0xf0) == 0xe0) {
      length = 3;
      codePoint = c & 0x0f;
    } else if ((c & 0xf8) == 0xf0) {
      length = 4;
      codePoint = c & 0x07;
    } else {
      // The byte cannot start a sequence: it is a continuation byte (0x80 to 0xbf) or 0xf8 and
      // above.
      return false;
    }
    // A sequence cut off by the end of the text is rejected here, before the loop below would read
    // past it.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      // Each continuation byte adds six bits: for e2 9c 93 the value goes from 0x2 to 0x9c to
      // 0x2713.
      codePoint = (codePoint << 6) | (next & 0x3f);
    }
    // Indexed by sequence length, so the first two entries are mere filler. A value below its
    // entry was written longer than needed: c0 80 decodes to 0, less than 0x80, and is refused.
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || codePoint > 0x10ffff ||
        (codePoint >= 0xd800 && codePoint <= 0xdfff)) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

// Spelling out the cases keeps a number outside 0 to 2 from becoming a KeychainKeys value, as a
// plain cast would allow.
std::optional<KeychainKeys> keychainKeysFromRawValue(int rawValue) {
  switch (rawValue) {
    case 0:
      return KeychainKeys::apiKey;
    case 1:
      return KeychainKeys::urlKey;
    case 2:
      return KeychainKeys::installRef;
    default:
      return std::nullopt;
  }
}

std::string_view accountSuffix(KeychainKeys key) {
  switch (key) {
    case KeychainKeys::apiKey:
      return ".zantheAccess.apiKey";
    case KeychainKeys::urlKey:
      return ".zantheAccess.urlKey";
    case KeychainKeys::installRef:
      return ".zantheSDK.installRef";
  }
  return {};
}

std::string toString(KeychainKeys key) {
  // The default prefix stands in only for an absent identifier; one that is present but empty is
  // used as it is.
  std::string account = BundleInfo::current().mainBundleIdentifier.value_or(
      std::string(Keychain::kDefaultAccountPrefix));
  account += accountSuffix(key);
  return account;
}

Keychain::Keychain(std::shared_ptr<SecretStore> store) : store_(std::move(store)) {}

std::shared_ptr<SecretStore> Keychain::store() const {
  return store_ ? store_ : SecretStore::shared();
}

std::optional<std::string> Keychain::get(KeychainKeys key) const {
  const std::string account = toString(key);
  const auto store = this->store();
  // Account and store are resolved before locking, so the lock covers just the read and its log
  // line. The mutex is not recursive: a log that called get on this thread would lock it twice.
  std::lock_guard lock(readLock());
  SecretReadResult result = store->copy(account);
  // Logged before the text is checked, so the line can report success although get returns nothing
  // because the bytes are not UTF-8.
  writeLogLine(kGetFunction, __LINE__,
               "Get forKey " + account + " is " + std::to_string(result.status));
  if (result.status != SecretStatus::success || !result.data || !isValidUtf8(*result.data)) {
    return std::nullopt;
  }
  // A member of a local is not moved implicitly on return; std::move avoids copying the text.
  return std::move(result.data);
}

bool Keychain::set(std::string_view value, KeychainKeys key) {
  if (!isValidUtf8(value)) return false;
  const std::string account = toString(key);
  // Looked up once, so the add, the update and the retry reach the same store even if the shared
  // one is replaced meanwhile.
  const auto store = this->store();
  // Add, or update in place when the item exists: the old item is never removed first, so a
  // failing store keeps it and a concurrent read never finds the key empty. One retry covers an
  // item removed between the two calls.
  std::int32_t status = store->add(account, value);
  if (status == SecretStatus::duplicateItem) {
    status = store->update(account, value);
    if (status == SecretStatus::itemNotFound) status = store->add(account, value);
  }
  // One line per set, with the status of the last store call; an add answered by duplicateItem and
  // then a successful update logs success.
  writeLogLine(kSetFunction, __LINE__, "Set forKey " + account + " is " + std::to_string(status));
  return status == SecretStatus::success;
}

bool Keychain::remove(KeychainKeys key) {
  const std::string account = toString(key);
  // Does not take the read lock, and neither does set: that lock orders reads among themselves.
  const std::int32_t status = store()->remove(account);
  writeLogLine(kDeleteFunction, __LINE__,
               "Delete forKey " + account + " is " + std::to_string(status));
  return status == SecretStatus::success;
}

}  // namespace zanthe
