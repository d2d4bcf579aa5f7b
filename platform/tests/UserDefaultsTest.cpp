/*
 * Checks that FileUserDefaults keeps changes in memory until synchronize writes them to its JSON
 * file, and how it copes with a damaged file or text that is not UTF-8. Tests open a second
 * instance on the same path, so that what they read comes from disk.
 */
#include "platform/UserDefaults.hpp"

#include <fstream>

#include <gtest/gtest.h>

namespace zanthe {
namespace {

class UserDefaultsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name keeps the fixture's tests out of each other's directories.
    dir_ = std::filesystem::temp_directory_path() /
           ("zanthe-defaults-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run may have left behind.
    std::filesystem::remove_all(dir_);
    // The sub directory does not exist yet, so synchronize has to create the missing parents.
    file_ = dir_ / "sub" / FileUserDefaults::kFileName;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::filesystem::path file_;
};

TEST_F(UserDefaultsFileTest, ValuesSurviveAReopenOnlyAfterSynchronize) {
  {
    FileUserDefaults defaults(file_);
    defaults.setObject("a", "text");
    defaults.setObject("b", UserDefaults::Value{{"n", 3}});
    EXPECT_EQ(defaults.objectForKey("a"), UserDefaults::Value("text"));
    EXPECT_FALSE(std::filesystem::exists(file_));
    ASSERT_TRUE(defaults.synchronize());
  }
  FileUserDefaults reopened(file_);
  EXPECT_EQ(reopened.objectForKey("a"), UserDefaults::Value("text"));
  EXPECT_EQ(reopened.objectForKey("b")->at("n"), 3);
  EXPECT_EQ(reopened.objectForKey("missing"), std::nullopt);
  reopened.removeObject("a");
  ASSERT_TRUE(reopened.synchronize());
  EXPECT_EQ(FileUserDefaults(file_).objectForKey("a"), std::nullopt);
}

TEST_F(UserDefaultsFileTest, DamagedFileIsMovedAsideNotLost) {
  std::filesystem::create_directories(file_.parent_path());
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // file is opened below.
  std::ofstream(file_) << "{ not json";
  FileUserDefaults defaults(file_);
  EXPECT_EQ(defaults.objectForKey("a"), std::nullopt);
  auto aside = file_;
  // Appends to the file name; the /= operator would add a path component instead.
  aside += ".damaged";
  ASSERT_TRUE(std::filesystem::exists(aside));
  std::ifstream in(aside);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "{ not json");
  defaults.setObject("a", 1);
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(FileUserDefaults(file_).objectForKey("a"), UserDefaults::Value(1));
}

TEST_F(UserDefaultsFileTest, TextThatIsNotUtf8DoesNotKeepTheOtherValuesFromBeingSaved) {
  {
    FileUserDefaults defaults(file_);
    defaults.setObject("kept", "text");
    // The bytes FF and FE never occur in UTF-8. Each one is saved as a replacement character, and
    // the other key is still written.
    defaults.setObject("bytes", std::string("id-\xff\xfe"));
    ASSERT_TRUE(defaults.synchronize());
  }
  FileUserDefaults reopened(file_);
  EXPECT_EQ(reopened.objectForKey("kept"), UserDefaults::Value("text"));
  EXPECT_EQ(reopened.objectForKey("bytes"), UserDefaults::Value("id-\uFFFD\uFFFD"));
}

TEST(UserDefaultsTest, DefaultFileFollowsXdgDataHome) {
  const char* saved = std::getenv("XDG_DATA_HOME");
  // Copied because the pointer from getenv may no longer be valid after setenv; later it only
  // tells whether the variable was set.
  std::string savedValue = saved ? saved : "";
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(FileUserDefaults::defaultFile(),
            std::filesystem::path("/data/home/QLZantheSDK/UserDefaults.json"));
  setenv("XDG_DATA_HOME", "relative", 1);
  // A result of 0 would mean the path starts with "relative"; a relative XDG_DATA_HOME is not
  // used.
  EXPECT_NE(FileUserDefaults::defaultFile().string().rfind("relative", 0), 0u);
  if (saved) {
    setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
  } else {
    // Restores the unset state, which is not the same as an empty value.
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace zanthe
