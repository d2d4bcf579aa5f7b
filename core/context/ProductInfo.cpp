#include "core/context/ProductInfo.hpp"

namespace zanthe {
namespace {

std::string textEntry(const BundleInfo& bundle, const char* key, const char* fallback) {
  if (!bundle.mainBundleInfo || !bundle.mainBundleInfo->is_object()) return fallback;
  const auto it = bundle.mainBundleInfo->find(key);
  if (it == bundle.mainBundleInfo->end() || !it->is_string()) return fallback;
  return it->get<std::string>();
}

}  // namespace

ProductInfo::ProductInfo() : ProductInfo(BundleInfo::current()) {}

ProductInfo::ProductInfo(const BundleInfo& bundle)
    : name(textEntry(bundle, BundleInfo::kNameKey, kUnknown)),
      build(textEntry(bundle, BundleInfo::kBuildKey, kNoVersion)),
      version(textEntry(bundle, BundleInfo::kVersionKey, kNoVersion)),
      bundleId(bundle.mainBundleIdentifier.value_or(kUnknown)) {}

json::Value ProductInfo::encode() const {
  json::KeyedEncoder out;
  out.encode(kNameKey, name)
      .encode(kBuildKey, build)
      .encode(kVersionKey, version)
      .encode(kBundleIdKey, bundleId);
  return std::move(out).value();
}

}  // namespace zanthe
