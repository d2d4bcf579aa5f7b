// BundleInfo: what the process knows about the host application and about how the framework was
// built and packaged: the host's application identifier and information dictionary, and the
// framework's information dictionary ("CFBundleShortVersionString", "CFBundleVersion").
//
//   BundleInfo info = BundleInfo::current();
//   std::string prefix = info.mainBundleIdentifier.value_or("Quillon");
//
// The defaults are filled at configure time (framework version, build number, optional host
// identifier). A host or a test replaces them with `setCurrent` before the framework first reads
// them; `current` and `setCurrent` are safe from any thread (one mutex).
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zanthe {

// How the framework's information dictionary was found, mirroring the two ways the framework is
// shipped: as a library with a separate resource bundle, or as its own framework bundle.
enum class BundlePackaging {
  none,            // no information dictionary anywhere
  resourceBundle,  // statically linked, dictionary read from the resource bundle's file
  frameworkBundle  // the framework's own bundle with its information dictionary
};

struct BundleInfo {
  // Keys of the framework information dictionary.
  static constexpr const char* kVersionKey = "CFBundleShortVersionString";
  static constexpr const char* kBuildKey = "CFBundleVersion";

  // Keys of the host application's information dictionary.
  static constexpr const char* kNameKey = "CFBundleName";

  // The host application's identifier; none when the host has not set one.
  std::optional<std::string> mainBundleIdentifier;
  // The host application's information dictionary (name, version, build under the keys above);
  // none when the host has not set one.
  std::optional<nlohmann::ordered_json> mainBundleInfo;
  BundlePackaging packaging = BundlePackaging::none;
  // The information dictionary (a JSON object of any values); none when absent or, for the
  // resource bundle, when its file could not be read.
  std::optional<nlohmann::ordered_json> frameworkInfo;

  // The values of this build: packaged as a resource bundle (the library is linked statically)
  // with version and build from the build settings.
  static BundleInfo buildDefaults();

  static BundleInfo current();
  static void setCurrent(BundleInfo info);
};

}  // namespace zanthe
