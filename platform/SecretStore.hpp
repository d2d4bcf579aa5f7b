// SecretStore: small secret items (an API key, an endpoint, the installation reference) that
// outlive the process, each found by its account name. The stand-in for the phone's keychain of
// generic passwords; results are its status codes.
//
//   auto store = SecretStore::shared();
//   if (store->add(account, "s3cret") == SecretStatus::duplicateItem) store->update(account,
//   "s3cret");
//
// `FileSecretStore` keeps one file per item (mode 0600) in a directory of mode 0700 under the
// user's data directory ($XDG_DATA_HOME, else ~/.local/share, then "QLZantheSDK/secrets"), never
// the caches directory. Every write goes to a temporary file that is renamed into place, so a
// failed or interrupted write leaves the old item whole.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.hpp"

namespace zanthe {

// Status codes of secret-store calls: 0 on success, negative otherwise.
struct SecretStatus {
  static constexpr std::int32_t success = 0;
  static constexpr std::int32_t io = -36;
  static constexpr std::int32_t param = -50;
  static constexpr std::int32_t notAvailable = -25291;
  static constexpr std::int32_t duplicateItem = -25299;
  static constexpr std::int32_t itemNotFound = -25300;
};

struct SecretReadResult {
  std::int32_t status = SecretStatus::success;
  std::optional<std::string> data;  // the item's bytes; present exactly when status is success
};

class SecretStore {
 public:
  virtual ~SecretStore() = default;

  // The item's bytes; itemNotFound when there is none.
  virtual SecretReadResult copy(std::string_view account) const = 0;
  // Creates the item; duplicateItem (and no change) when one exists already.
  virtual std::int32_t add(std::string_view account, std::string_view data) = 0;
  // Replaces the item's bytes in one step; itemNotFound (and no change) when there is none.
  virtual std::int32_t update(std::string_view account, std::string_view data) = 0;
  // itemNotFound when there is none.
  virtual std::int32_t remove(std::string_view account) = 0;

  // The process-wide store: a FileSecretStore at its default root, or one whose calls all give
  // notAvailable when the machine names no data directory. Thread-safe.
  static std::shared_ptr<SecretStore> shared();
  // Replaces the process-wide store (tests; hosts that keep secrets elsewhere). nullptr restores
  // the default.
  static void setShared(std::shared_ptr<SecretStore> store);
};

// Thread-safe: a mutex orders this object's calls; separate processes on one root are kept
// consistent by the atomic link/rename of the files.
class FileSecretStore final : public SecretStore {
 public:
  static constexpr std::string_view kFolderName = "QLZantheSDK";
  static constexpr std::string_view kSecretsFolderName = "secrets";

  // $XDG_DATA_HOME (when absolute), else $HOME/.local/share, followed by the two folders above.
  static std::expected<std::filesystem::path, Error> defaultRoot();

  // `root` is created (mode 0700) on the first write, not here. An item found in none of root's
  // files but in one of `earlierRoots` (folders where items were kept before, in order) is copied
  // into root on its first use and found there from then on; removing an item removes it from
  // the earlier folders too.
  explicit FileSecretStore(std::filesystem::path root,
                           std::vector<std::filesystem::path> earlierRoots = {});

  const std::filesystem::path& root() const { return root_; }

  SecretReadResult copy(std::string_view account) const override;
  std::int32_t add(std::string_view account, std::string_view data) override;
  std::int32_t update(std::string_view account, std::string_view data) override;
  std::int32_t remove(std::string_view account) override;

 private:
  enum class WriteMode { createOnly, replaceExisting };
  std::int32_t write(std::string_view account, std::string_view data, WriteMode mode);
  // Both under mutex_.
  void adoptEarlier(const std::string& name) const;
  std::int32_t writeLocked(const std::string& name, std::string_view data, WriteMode mode) const;

  std::filesystem::path root_;
  std::vector<std::filesystem::path> earlierRoots_;
  mutable std::mutex mutex_;
};

}  // namespace zanthe
