// QLPPlatformTypeMapper and QLPlatformClassMapper: which native class name stands for a class
// name of a peer platform, as the notation of a peer names its classes. The mappings come from
// JSON class maps (see QLClassMaps.hpp for the two embedded ones).
//
//   QLPlatformClassMapper mapper;
//   mapper.registerPlatformClassMappingsFromJSON(QLFoundationClassMapText());
//   mapper.nativeClassNameForPlatform("Java", "java.util.ArrayList");  // "NSArray"
//
// Class-map format: a top-level array of entries; each entry's "ObjC" is a native name or a list
// of native names (mutable class first), every other key is a platform name whose value is a
// peer class name or a list of them. When several native names map from one peer name, the last
// registered wins; registering the same map twice changes nothing.
//
// Threads: a mutex guards the maps; lookups and registrations may come from any thread.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/Error.hpp"

namespace zanthe {

class QLPPlatformTypeMapper {
 public:
  virtual ~QLPPlatformTypeMapper() = default;
  // Fails with an `unknownClass` notation error "No native class mapping found for
  // <platform>/<name>" when the pair has no mapping.
  virtual std::expected<std::string, Error> nativeClassNameForPlatform(
      std::string_view platform, std::string_view className) const = 0;
};

class QLPlatformClassMapper : public QLPPlatformTypeMapper {
 public:
  // The key of the native names in a class map.
  static constexpr std::string_view kNativePlatformKey = "ObjC";

  std::expected<std::string, Error> nativeClassNameForPlatform(
      std::string_view platform, std::string_view className) const override;

  // Registers every mapping of one class map, or none: text that is not JSON fails with
  // "Couldn't read JSON mappings. The deserialization error was: ..." and a map not of the shape
  // above with a description of the fault, both `invalidClassMap` errors.
  std::expected<void, Error> registerPlatformClassMappingsFromJSON(std::string_view json);

  // Registers the class map in the file "<name>.json" of `resourceDirectory` (the framework's
  // resources). `name` is a plain file name: one holding "/" or "\0", or ".." or "." alone, is
  // refused, as is a file that cannot be read; both are `invalidClassMap` errors.
  std::expected<void, Error> registerPlatformClassMappingsFromFileNamed(
      const std::filesystem::path& resourceDirectory, std::string_view name);

  void registerMappingInPlatform(std::string_view platform, std::string_view platformClassName,
                                 std::string_view nativeClassName);

  // platform name -> (platform class name -> native class name)
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>
  platformClassNameMaps() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> maps_;
};

}  // namespace zanthe
