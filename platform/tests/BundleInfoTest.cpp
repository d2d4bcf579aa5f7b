/*
 * Checks the bundle information built in by default and the replacement of the process-wide
 * current value.
 */
#include "platform/BundleInfo.hpp"

#include <gtest/gtest.h>

namespace zanthe {
namespace {

TEST(BundleInfoTest, BuildDefaultsCarryVersionAndBuildAsText) {
  BundleInfo info = BundleInfo::buildDefaults();
  EXPECT_EQ(info.packaging, BundlePackaging::resourceBundle);
  ASSERT_TRUE(info.frameworkInfo.has_value());
  EXPECT_TRUE(info.frameworkInfo->at(BundleInfo::kVersionKey).is_string());
  EXPECT_TRUE(info.frameworkInfo->at(BundleInfo::kBuildKey).is_string());
}

TEST(BundleInfoTest, CurrentCanBeReplaced) {
  BundleInfo saved = BundleInfo::current();
  BundleInfo custom;
  custom.mainBundleIdentifier = "com.example.host";
  // The whole value is replaced, not merged: packaging falls back to none because custom leaves it
  // at its default.
  BundleInfo::setCurrent(custom);
  EXPECT_EQ(BundleInfo::current().mainBundleIdentifier, "com.example.host");
  EXPECT_EQ(BundleInfo::current().packaging, BundlePackaging::none);
  // Other tests share the current value, so it is put back.
  BundleInfo::setCurrent(saved);
}

}  // namespace
}  // namespace zanthe
