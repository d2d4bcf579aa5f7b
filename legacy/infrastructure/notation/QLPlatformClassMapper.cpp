/*
 * Turns JSON class maps into per-platform tables from a peer's class name to a native one, and
 * answers lookups in them. A file name leads to text, the text is parsed and flattened into a list
 * of mappings, and only a complete list is registered, one mapping at a time. A fault found on the
 * way returns an error before the tables are touched. Registration, lookup and the table copy
 * share one mutex, which file reading and parsing run without.
 */
#include "legacy/infrastructure/notation/QLPlatformClassMapper.hpp"

#include <fstream>
#include <iterator>
#include <tuple>
#include <vector>

#include "legacy/infrastructure/notation/QLNotationError.hpp"
#include "platform/Json.hpp"

namespace zanthe {

namespace {

// A text or a list of texts; nothing else is a name in a class map.
std::expected<std::vector<std::string>, Error> namesOf(const json::Value& value,
                                                       std::string_view key, std::size_t entry) {
  auto fault = [&] {
    return std::unexpected(makeNotationError(QLNotationErrorCode::invalidClassMap,
                                             "Class map entry " + std::to_string(entry) + ": \"" +
                                                 std::string(key) +
                                                 "\" is neither a class name nor a list of them"));
  };
  std::vector<std::string> names;
  // A lone text becomes a list of one, so callers loop over both forms alike. An empty list fails
  // just as a number or null does, so a successful result holds at least one name.
  if (value.is_string()) {
    names.push_back(value.get<std::string>());
  } else if (value.is_array() && !value.empty()) {
    for (const auto& element : value) {
      if (!element.is_string()) return fault();
      names.push_back(element.get<std::string>());
    }
  } else {
    return fault();
  }
  return names;
}

}  // namespace

std::expected<std::string, Error> QLPlatformClassMapper::nativeClassNameForPlatform(
    std::string_view platform, std::string_view className) const {
  std::lock_guard lock(mutex_);
  auto map = maps_.find(platform);
  if (map != maps_.end()) {
    auto found = map->second.find(className);
    if (found != map->second.end()) return found->second;
  }
  // An unknown platform and an unknown class of a known platform end in the same error.
  return std::unexpected(makeNotationError(QLNotationErrorCode::unknownClass,
                                           noNativeClassMappingMessage(platform, className)));
}

std::expected<void, Error> QLPlatformClassMapper::registerPlatformClassMappingsFromJSON(
    std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) {
    return std::unexpected(
        makeNotationError(QLNotationErrorCode::invalidClassMap,
                          unreadableClassMapMessage(parsed.error().description())));
  }
  if (!parsed->is_array()) {
    return std::unexpected(makeNotationError(QLNotationErrorCode::invalidClassMap,
                                             "A class map is a list of entries"));
  }
  // (platform, platform class name, native class name), in registration order.
  std::vector<std::tuple<std::string, std::string, std::string>> mappings;
  std::size_t index = 0;
  for (const auto& entry : *parsed) {
    if (!entry.is_object() || !entry.contains(kNativePlatformKey)) {
      return std::unexpected(makeNotationError(
          QLNotationErrorCode::invalidClassMap,
          "Class map entry " + std::to_string(index) + " has no \"ObjC\" class name"));
    }
    auto natives = namesOf(entry.at(std::string(kNativePlatformKey)), kNativePlatformKey, index);
    if (!natives) return std::unexpected(natives.error());
    // Pairs each native name with each peer name, in list order. With "ObjC" as ["NSMutableArray",
    // "NSArray"] and "Java" as "java.util.ArrayList", the list gets ArrayList to NSMutableArray,
    // then ArrayList to NSArray; the second overwrites the first on registration, so a lookup
    // gives NSArray.
    for (const auto& native : *natives) {
      for (const auto& [platform, value] : entry.items()) {
        if (platform == kNativePlatformKey) continue;
        // Read again for each native name, because the loop below moves the names out.
        auto names = namesOf(value, platform, index);
        if (!names) return std::unexpected(names.error());
        for (auto& name : *names) mappings.emplace_back(platform, std::move(name), native);
      }
    }
    ++index;
  }
  // Each call locks the mutex itself and std::mutex is not recursive, so this loop must not hold
  // it. A lookup on another thread can run between two mappings.
  for (const auto& [platform, name, native] : mappings) {
    registerMappingInPlatform(platform, name, native);
  }
  return {};
}

std::expected<void, Error> QLPlatformClassMapper::registerPlatformClassMappingsFromFileNamed(
    const std::filesystem::path& resourceDirectory, std::string_view name) {
  // The name becomes part of a path: a "/" could lead into another directory, and a NUL would end
  // the path early once it is passed on as a C string.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return std::unexpected(makeNotationError(QLNotationErrorCode::invalidClassMap,
                                             "A class map is named by a plain file name"));
  }
  const auto path = resourceDirectory / (std::string(name) + ".json");
  std::error_code error;
  std::ifstream file;
  // The error_code overload reports a missing file as false instead of throwing. The stream then
  // stays closed and the check after the read returns the error, as it does for a directory.
  if (std::filesystem::is_regular_file(path, error)) file.open(path, std::ios::binary);
  std::string text;
  if (file.is_open()) text.assign(std::istreambuf_iterator<char>(file), {});
  if (!file.is_open() || file.bad()) {
    std::string message = "Couldn't read the class map ";
    message += name;
    return std::unexpected(makeNotationError(QLNotationErrorCode::invalidClassMap, message));
  }
  return registerPlatformClassMappingsFromJSON(text);
}

void QLPlatformClassMapper::registerMappingInPlatform(std::string_view platform,
                                                      std::string_view platformClassName,
                                                      std::string_view nativeClassName) {
  std::lock_guard lock(mutex_);
  auto map = maps_.find(platform);
  // The decltype only names the inner map's type; it is not evaluated, so the end iterator is not
  // dereferenced.
  if (map == maps_.end()) map = maps_.emplace(std::string(platform), decltype(map->second){}).first;
  map->second.insert_or_assign(std::string(platformClassName), std::string(nativeClassName));
}

std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>>
QLPlatformClassMapper::platformClassNameMaps() const {
  // The copy is made before the lock is released, so the caller gets one consistent state.
  std::lock_guard lock(mutex_);
  return maps_;
}

}  // namespace zanthe
