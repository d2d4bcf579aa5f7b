#include "core/context/QuillonInfo.hpp"

#include "core/context/ZantheSDKContext.hpp"

namespace zanthe {

QuillonInfo::QuillonInfo() : QuillonInfo(*ZantheSDKContext::shared()) {}

QuillonInfo::QuillonInfo(const ZantheSDKContext& context)
    : sdkVersion(context.sdkVersion()),
      sdkBuild(context.sdkBuild()),
      sdkType(context.sdkType()),
      applicationId(context.applicationId()),
      testInstanceId(context.testInstanceId()) {}

json::Value QuillonInfo::encode() const {
  json::KeyedEncoder out;
  out.encodeIfPresent(kSdkVersionKey, sdkVersion)
      .encodeIfPresent(kSdkBuildKey, sdkBuild)
      .encode(kSdkTypeKey, sdkType)
      .encodeIfPresent(kApplicationIdKey, applicationId)
      .encodeIfPresent(kTestInstanceIdKey, testInstanceId);
  return std::move(out).value();
}

}  // namespace zanthe
