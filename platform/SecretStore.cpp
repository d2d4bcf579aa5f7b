#include "platform/SecretStore.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/PosixFiles.hpp"
#include "platform/internal/SharedSlot.hpp"

namespace zanthe {
namespace {

constexpr std::size_t kMaxFileNameLength = 255;
constexpr char kTemporaryPrefix[] = ".tmp-";

// Account names come from the host's bundle identifier, so they are encoded into one safe file
// name: every byte outside [A-Za-z0-9._-] becomes %XX, and so does a leading dot, which keeps
// "." and ".." out and leaves dot-names to temporary files.
std::optional<std::string> fileNameForAccount(std::string_view account) {
  if (account.empty()) return std::nullopt;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  for (std::size_t i = 0; i < account.size(); ++i) {
    const auto c = static_cast<unsigned char>(account[i]);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || (c == '.' && i > 0);
    if (plain) {
      name.push_back(static_cast<char>(c));
    } else {
      name.push_back('%');
      name.push_back(kHex[c >> 4]);
      name.push_back(kHex[c & 0x0f]);
    }
  }
  if (name.size() > kMaxFileNameLength) return std::nullopt;
  return name;
}

// Creates `root` with mode 0700 (its parents with the usual mode) and narrows an existing one
// that others could read.
bool ensureRoot(const std::filesystem::path& root) {
  std::error_code ec;
  std::filesystem::create_directories(root.parent_path(), ec);
  if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if ((st.st_mode & 0777) != 0700 && ::chmod(root.c_str(), 0700) != 0) return false;
  return true;
}

class UnavailableSecretStore final : public SecretStore {
 public:
  SecretReadResult copy(std::string_view) const override {
    return {SecretStatus::notAvailable, {}};
  }
  std::int32_t add(std::string_view, std::string_view) override {
    return SecretStatus::notAvailable;
  }
  std::int32_t update(std::string_view, std::string_view) override {
    return SecretStatus::notAvailable;
  }
  std::int32_t remove(std::string_view) override { return SecretStatus::notAvailable; }
};

std::shared_ptr<SecretStore> makeDefaultStore() {
  auto root = FileSecretStore::defaultRoot();
  if (!root) return std::make_shared<UnavailableSecretStore>();
  return std::make_shared<FileSecretStore>(*root);
}

internal::SharedSlot<SecretStore>& sharedSlot() {
  return internal::SharedSlot<SecretStore>::leaked<&makeDefaultStore>();
}

}  // namespace

std::shared_ptr<SecretStore> SecretStore::shared() {
  return sharedSlot().get();
}

void SecretStore::setShared(std::shared_ptr<SecretStore> store) {
  sharedSlot().set(std::move(store));
}

std::expected<std::filesystem::path, Error> FileSecretStore::defaultRoot() {
  const auto base = userBaseDirectory("XDG_DATA_HOME", ".local/share");
  if (!base) return std::unexpected(Error{"SecretStore", 1, "Could not retrieve data directory"});
  return *base / kFolderName / kSecretsFolderName;
}

FileSecretStore::FileSecretStore(std::filesystem::path root,
                                 std::vector<std::filesystem::path> earlierRoots)
    : root_(std::move(root)), earlierRoots_(std::move(earlierRoots)) {}

namespace {

SecretReadResult readItem(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return {errno == ENOENT || errno == ENOTDIR ? SecretStatus::itemNotFound : SecretStatus::io,
            {}};
  }
  std::string data;
  const int failure = readAll(fd, data);
  ::close(fd);
  if (failure != 0) return {SecretStatus::io, {}};
  return {SecretStatus::success, std::move(data)};
}

}  // namespace

void FileSecretStore::adoptEarlier(const std::string& name) const {
  if (earlierRoots_.empty() || ::access((root_ / name).c_str(), F_OK) == 0) return;
  for (const auto& earlier : earlierRoots_) {
    auto found = readItem(earlier / name);
    if (found.status != SecretStatus::success) continue;
    // Copied, not moved: a program that still looks in the earlier folder finds it there too.
    writeLocked(name, *found.data, WriteMode::createOnly);
    return;
  }
}

SecretReadResult FileSecretStore::copy(std::string_view account) const {
  const auto name = fileNameForAccount(account);
  if (!name) return {SecretStatus::param, {}};
  std::lock_guard lock(mutex_);
  adoptEarlier(*name);
  return readItem(root_ / *name);
}

std::int32_t FileSecretStore::add(std::string_view account, std::string_view data) {
  return write(account, data, WriteMode::createOnly);
}

std::int32_t FileSecretStore::update(std::string_view account, std::string_view data) {
  return write(account, data, WriteMode::replaceExisting);
}

std::int32_t FileSecretStore::write(std::string_view account, std::string_view data,
                                    WriteMode mode) {
  const auto name = fileNameForAccount(account);
  if (!name) return SecretStatus::param;
  std::lock_guard lock(mutex_);
  adoptEarlier(*name);
  return writeLocked(*name, data, mode);
}

std::int32_t FileSecretStore::writeLocked(const std::string& name, std::string_view data,
                                          WriteMode mode) const {
  const std::filesystem::path target = root_ / name;
  if (mode == WriteMode::replaceExisting && ::access(target.c_str(), F_OK) != 0) {
    return errno == ENOENT ? SecretStatus::itemNotFound : SecretStatus::io;
  }
  if (!ensureRoot(root_)) return SecretStatus::io;

  std::string temporary = (root_ / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600 whatever the umask
  if (fd < 0) return SecretStatus::io;
  const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, data) == 0 && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    ::unlink(temporary.c_str());
    return SecretStatus::io;
  }

  std::int32_t status = SecretStatus::success;
  if (mode == WriteMode::createOnly) {
    // link() never replaces: an item made meanwhile by another process stays as it is.
    if (::link(temporary.c_str(), target.c_str()) != 0) {
      status = errno == EEXIST ? SecretStatus::duplicateItem : SecretStatus::io;
    }
    ::unlink(temporary.c_str());
  } else if (::rename(temporary.c_str(), target.c_str()) != 0) {
    status = SecretStatus::io;
    ::unlink(temporary.c_str());
  }
  if (status == SecretStatus::success) syncDirectory(root_);
  return status;
}

std::int32_t FileSecretStore::remove(std::string_view account) {
  const auto name = fileNameForAccount(account);
  if (!name) return SecretStatus::param;
  std::lock_guard lock(mutex_);
  adoptEarlier(*name);
  // The earlier copies go too, or the item would come back from them.
  for (const auto& earlier : earlierRoots_) {
    if (::unlink((earlier / *name).c_str()) == 0) syncDirectory(earlier);
  }
  if (::unlink((root_ / *name).c_str()) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? SecretStatus::itemNotFound : SecretStatus::io;
  }
  syncDirectory(root_);
  return SecretStatus::success;
}

}  // namespace zanthe
