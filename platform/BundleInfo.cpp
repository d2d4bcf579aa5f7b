#include "platform/BundleInfo.hpp"

#include <mutex>

#ifndef ZANTHE_FRAMEWORK_VERSION
#define ZANTHE_FRAMEWORK_VERSION "0.0.0"
#endif
#ifndef ZANTHE_BUILD_NUMBER
#define ZANTHE_BUILD_NUMBER "0"
#endif
#ifndef ZANTHE_BUNDLE_IDENTIFIER
#define ZANTHE_BUNDLE_IDENTIFIER ""
#endif

namespace zanthe {
namespace {

std::mutex& currentMutex() {
  static std::mutex mutex;
  return mutex;
}

BundleInfo& currentSlot() {
  static BundleInfo info = BundleInfo::buildDefaults();
  return info;
}

}  // namespace

BundleInfo BundleInfo::buildDefaults() {
  BundleInfo info;
  const std::string identifier = ZANTHE_BUNDLE_IDENTIFIER;
  if (!identifier.empty()) info.mainBundleIdentifier = identifier;
  info.packaging = BundlePackaging::resourceBundle;
  nlohmann::ordered_json dictionary = nlohmann::ordered_json::object();
  dictionary[kVersionKey] = ZANTHE_FRAMEWORK_VERSION;
  dictionary[kBuildKey] = ZANTHE_BUILD_NUMBER;
  info.frameworkInfo = std::move(dictionary);
  return info;
}

BundleInfo BundleInfo::current() {
  std::lock_guard lock(currentMutex());
  return currentSlot();
}

void BundleInfo::setCurrent(BundleInfo info) {
  std::lock_guard lock(currentMutex());
  currentSlot() = std::move(info);
}

}  // namespace zanthe
