/*
 * Exercises the file-backed secret store on a fresh temporary folder for each test: status codes,
 * exact bytes, file permissions, mapping of account names to files, and the move from earlier
 * folders. Tests look both through the store and directly at the disk, and open further stores on
 * the same folders to show that the files are the only shared state. The last test changes
 * environment variables of the whole process and puts them back.
 */
#include "platform/SecretStore.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

namespace fs = std::filesystem;

class FileSecretStoreTest : public testing::Test {
 protected:
  TemporaryDirectory dir_;
  // Two levels below the temporary folder and not created here, so the first write has to make
  // both. dir_ must be declared before root_, and root_ before store_, as each is built from the
  // one above.
  fs::path root_ = dir_.path() / "data" / "secrets";
  FileSecretStore store_{root_};
};

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  // Keeps the permission bits and drops the file type.
  return st.st_mode & 0777;
}

std::vector<fs::path> entries(const fs::path& dir) {
  std::vector<fs::path> out;
  // Hidden files are listed as well, so leftover temporaries would show. The iterator throws if
  // the folder does not exist.
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
  return out;
}

TEST_F(FileSecretStoreTest, AddUpdateCopyRemoveFollowTheStatusCodes) {
  EXPECT_EQ(store_.copy("a.key").status, SecretStatus::itemNotFound);
  // update never creates an item, just as add never overwrites one: after the refused second add
  // the value is still "first".
  EXPECT_EQ(store_.update("a.key", "x"), SecretStatus::itemNotFound);
  EXPECT_EQ(store_.remove("a.key"), SecretStatus::itemNotFound);

  EXPECT_EQ(store_.add("a.key", "first"), SecretStatus::success);
  EXPECT_EQ(store_.add("a.key", "second"), SecretStatus::duplicateItem);
  EXPECT_EQ(store_.copy("a.key").data, "first");

  EXPECT_EQ(store_.update("a.key", "second"), SecretStatus::success);
  const SecretReadResult read = store_.copy("a.key");
  EXPECT_EQ(read.status, SecretStatus::success);
  EXPECT_EQ(read.data, "second");

  EXPECT_EQ(store_.remove("a.key"), SecretStatus::success);
  EXPECT_EQ(store_.copy("a.key").status, SecretStatus::itemNotFound);
}

TEST_F(FileSecretStoreTest, KeepsZeroBytesAndBinaryAsTheyAre) {
  ASSERT_EQ(store_.add("empty", ""), SecretStatus::success);
  EXPECT_EQ(store_.copy("empty").data, "");
  // The explicit length keeps the leading zero byte; built from a plain C string the text would be
  // empty.
  const std::string binary("\0\xff\n", 3);
  ASSERT_EQ(store_.add("binary", binary), SecretStatus::success);
  EXPECT_EQ(store_.copy("binary").data, binary);
}

TEST_F(FileSecretStoreTest, OnlyOwnerCanReadWhateverTheUmask) {
  // With a umask of 0 the system takes no permission bits away, so the narrow modes checked below
  // must come from the store itself.
  const mode_t old = ::umask(0);
  ASSERT_EQ(store_.add("com.example.app.zantheSDK.installRef", "v"), SecretStatus::success);
  ::umask(old);
  EXPECT_EQ(modeOf(root_), 0700u);
  for (const auto& file : entries(root_)) EXPECT_EQ(modeOf(file), 0600u) << file;
}

TEST_F(FileSecretStoreTest, NarrowsAnExistingWideDirectory) {
  fs::create_directories(root_);
  // Opens the folder to everyone first; the next write must bring it back to the owner alone.
  fs::permissions(root_, fs::perms::all);
  ASSERT_EQ(store_.add("k", "v"), SecretStatus::success);
  EXPECT_EQ(modeOf(root_), 0700u);
}

TEST_F(FileSecretStoreTest, AccountNamesStayInsideTheRoot) {
  // Names that would climb out of the root, name a folder, or be hidden or awkward as file names.
  // Each must be stored as one plain file directly in the root, and read back under its own name.
  const char* accounts[] = {"../escape", "..", ".", "a/b", "/etc/x", ".hidden", "sp ace%"};
  for (const char* account : accounts) {
    ASSERT_EQ(store_.add(account, account), SecretStatus::success) << account;
  }
  for (const char* account : accounts) EXPECT_EQ(store_.copy(account).data, account) << account;
  // One file for each account also shows that no two names were mapped to the same file.
  EXPECT_EQ(entries(root_).size(), std::size(accounts));  // no subfolders, no temporaries
  EXPECT_FALSE(fs::exists(root_.parent_path() / "escape"));
  for (const auto& file : entries(root_)) {
    EXPECT_NE(file.filename().string().front(), '.') << file;
    EXPECT_EQ(file.parent_path(), root_);
  }
}

TEST_F(FileSecretStoreTest, RejectsAccountsWithoutASafeFileName) {
  EXPECT_EQ(store_.add("", "v"), SecretStatus::param);
  // Linux file systems commonly limit a file name to 255 bytes, so 300 characters cannot become
  // one.
  EXPECT_EQ(store_.copy(std::string(300, 'a')).status, SecretStatus::param);
}

TEST_F(FileSecretStoreTest, ReadDoesNotCreateTheDirectory) {
  // Looking up an item must leave no trace on disk, even when the root is absent.
  store_.copy("k");
  EXPECT_FALSE(fs::exists(root_));
}

TEST_F(FileSecretStoreTest, AnotherStoreOnTheSameRootSeesTheItems) {
  ASSERT_EQ(store_.add("k", "v"), SecretStatus::success);
  FileSecretStore other(root_);
  EXPECT_EQ(other.copy("k").data, "v");
  EXPECT_EQ(other.add("k", "w"), SecretStatus::duplicateItem);
}

// Items kept in earlier folders are found, taken into the root (and kept where they were), and
// removed everywhere, so a removed item never comes back from an earlier folder.
TEST_F(FileSecretStoreTest, ItemsOfEarlierFoldersAreFoundFirstInOrderAndRemovedEverywhere) {
  // Plain stores on the earlier folders, used to fill them and later to see what the combined
  // store did there.
  FileSecretStore first(dir_.path() / "Secrets");
  FileSecretStore second(dir_.path() / "shared");
  ASSERT_EQ(first.add("key", "from first"), SecretStatus::success);
  ASSERT_EQ(second.add("key", "from second"), SecretStatus::success);
  ASSERT_EQ(second.add("ref", "reference"), SecretStatus::success);
  FileSecretStore store(root_, {dir_.path() / "Secrets", dir_.path() / "shared"});

  // Both earlier folders hold "key"; the one listed first wins.
  EXPECT_EQ(store.copy("key").data, "from first");
  // An item that lives only in an earlier folder still counts as present, so add is refused.
  EXPECT_EQ(store.add("ref", "another"), SecretStatus::duplicateItem);
  // A store without earlier folders sees the root alone, so finding the item here proves it was
  // copied in.
  EXPECT_EQ(FileSecretStore(root_).copy("ref").data, "reference");
  EXPECT_EQ(second.copy("ref").data, "reference");
  // Writes to the root only. The old value stays in the first folder, but the root is read before
  // it.
  EXPECT_EQ(store.update("key", "new"), SecretStatus::success);
  EXPECT_EQ(store.copy("key").data, "new");
  EXPECT_EQ(first.copy("key").data, "from first");

  // Were the older copies left behind, the next lookup would find "from first" and bring the item
  // back.
  EXPECT_EQ(store.remove("key"), SecretStatus::success);
  EXPECT_EQ(store.copy("key").status, SecretStatus::itemNotFound);
  EXPECT_EQ(first.copy("key").status, SecretStatus::itemNotFound);
  EXPECT_EQ(second.copy("key").status, SecretStatus::itemNotFound);
  EXPECT_EQ(store.update("absent", "v"), SecretStatus::itemNotFound);
}

TEST(FileSecretStoreRootTest, LiesUnderTheUserDataDirectory) {
  const char* savedXdg = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  // Copied, because setenv may invalidate the text that getenv points to. The pointers serve
  // afterwards only to tell whether a variable was set.
  const std::string xdg = savedXdg ? savedXdg : "";
  const std::string home = savedHome ? savedHome : "";
  ::setenv("XDG_DATA_HOME", "/var/xdg-data", 1);
  EXPECT_EQ(FileSecretStore::defaultRoot().value(), fs::path("/var/xdg-data/QLZantheSDK/secrets"));
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  ::setenv("HOME", "/home/tester", 1);
  // A relative XDG path is ignored, and the default below HOME is used.
  EXPECT_EQ(FileSecretStore::defaultRoot().value(),
            fs::path("/home/tester/.local/share/QLZantheSDK/secrets"));
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  // With neither variable set there is no root to name.
  EXPECT_FALSE(FileSecretStore::defaultRoot().has_value());
  // Both variables are unset at this point, so one that was absent before needs no step to restore
  // it.
  if (savedXdg) ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  if (savedHome) ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace zanthe
