/*
 * Checks the two built-in class maps and the mapper that turns a peer platform's class name into a
 * native one. The map tests register both texts in a fresh mapper, or parse them directly, and
 * compare the result with the JSON itself or with values written out by hand. The mapper tests use
 * small inline maps and files in a temporary directory. Two rules run through them: the last
 * native name of an entry wins, and a map that is refused leaves an empty mapper empty.
 */
#include "legacy/infrastructure/notation/QLPlatformClassMapper.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "legacy/infrastructure/notation/QLClassMaps.hpp"
#include "legacy/infrastructure/notation/QLNotationError.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

// Uses EXPECT because the fatal ASSERT macros need a function returning void. A failed
// registration is therefore recorded, and the calling test goes on with whatever was registered.
std::shared_ptr<QLPlatformClassMapper> bothMaps() {
  auto mapper = std::make_shared<QLPlatformClassMapper>();
  EXPECT_TRUE(mapper->registerPlatformClassMappingsFromJSON(QLFoundationClassMapText()));
  EXPECT_TRUE(mapper->registerPlatformClassMappingsFromJSON(QLApplicationModelClassMapText()));
  return mapper;
}

// A map value may be one name or a list of names. Wrapping the single name lets callers loop over
// both forms: "QLPoint" gives a list of one.
std::vector<std::string> names(const nlohmann::json& value) {
  if (value.is_string()) return {value.get<std::string>()};
  return value.get<std::vector<std::string>>();
}

// Adds the dot after the prefix, so callers pass the rest without a leading one.
std::string app(std::string_view rest) {
  return std::string(kQLPeerApplicationPackagePrefix) + "." + std::string(rest);
}
std::string lib(std::string_view rest) {
  return std::string(kQLPeerLibraryPackagePrefix) + "." + std::string(rest);
}

// Expected names come from the same text that was registered, so new entries are covered without
// editing the test. It fails if two entries give one peer name different native names, as a lookup
// can return only one of them.
TEST(QLClassMapsTest, EveryPeerNameOfBothMapsGivesItsNativeName) {
  auto mapper = bothMaps();
  std::size_t checked = 0;
  for (auto text : {QLFoundationClassMapText(), QLApplicationModelClassMapText()}) {
    for (const auto& entry : nlohmann::json::parse(text)) {
      // Of an entry's native names the one registered last (the immutable class) wins.
      const std::string expected = names(entry.at("ObjC")).back();
      for (const auto& peer : names(entry.at("Java"))) {
        EXPECT_EQ(mapper->nativeClassNameForPlatform("Java", peer), expected) << peer;
        ++checked;
      }
    }
  }
  // Without this, maps with no entries would pass, since the loops above would check nothing.
  EXPECT_GT(checked, 0u);
}

// The expected names are written out here, so a wrong pairing inside a map shows up, which a
// comparison of the map with itself cannot reveal. The dollar sign separates a nested Java class
// from its enclosing class.
TEST(QLClassMapsTest, HandPickedRows) {
  auto mapper = bothMaps();
  struct Row {
    std::string peer;
    const char* native;
  } rows[] = {
      {"java.util.ArrayList", "NSArray"},
      {"java.util.HashSet", "NSSet"},
      {"java.util.LinkedHashSet", "NSOrderedSet"},
      {"java.util.TreeMap", "NSDictionary"},
      {"java.util.LinkedHashMap", "NSDictionary"},
      {"java.lang.Date", "NSDate"},
      {"java.awt.Image", "UIImage"},
      {"java.lang.Number", "NSNumber"},
      {lib("lang.IndexPath"), "NSIndexPath"},
      {lib("util.IndexPathSet"), "QLIndexPathSet"},
      {lib("util.IndexPathMap"), "QLIndexPathMap"},
      {lib("lang.Range"), "_NSRange"},
      {app("model.geo.Point"), "QLPoint"},
      {app("ruleEngine.model.rule.RuleSet"), "QLRuleSet"},
      {app("ruleEngine.model.filter.impl.CalendarDateRangeFilter"), "QLCalendarDateRangeFilter"},
      {app("model.collections.IndexPathSet"), "QLIndexPathSet"},
      {app("transport.model.response.ErrorResponse"), "QLErrorResponse"},
      {app("application.model.device.DeviceConfiguration$AccuracySuppression"),
       "QLAccuracySuppressionConfiguration"},
      {app("application.model.device.DeviceConfiguration$Telemetry"), "QLTelemetryConfiguration"},
      {app("application.model.device.DeviceConfiguration$StarvationDetector"),
       "QLStarvationDetectorConfiguration"},
      {app("application.model.indoor.Beacon"), "QLBeacon"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(mapper->nativeClassNameForPlatform("Java", row.peer), row.native) << row.peer;
  }
}

TEST(QLClassMapsTest, EntriesInTheirPlaces) {
  auto foundation = nlohmann::json::parse(QLFoundationClassMapText());
  auto model = nlohmann::json::parse(QLApplicationModelClassMapText());
  // Sizes are fatal checks because the positions below depend on them: the highest index read is
  // 81, the last of 82 entries.
  ASSERT_EQ(foundation.size(), 12u);
  ASSERT_EQ(model.size(), 82u);
  // The immutable name has to stay last. In the other order lookups would give
  // NSMutableDictionary.
  EXPECT_EQ(foundation[3]["ObjC"], nlohmann::json({"NSMutableDictionary", "NSDictionary"}));
  struct Place {
    std::size_t index;
    const char* native;
  } places[] = {{0, "QLPoint"},
                {3, "QLRuleSet"},
                {29, "QLFence"},
                {45, "QLLocation"},
                {68, "QLBeacon"},
                {76, "QLZoneCheckInOutAction"},
                {78, "QLDeviceConfiguration"},
                {81, "QLStarvationDetectorConfiguration"}};
  for (const auto& p : places) EXPECT_EQ(model[p.index]["ObjC"], p.native) << p.index;
  // The two duplicated entries, and no others.
  std::vector<std::pair<std::size_t, std::size_t>> duplicates;
  // Starting j after i reports each pair once, lower index first and in ascending order, which the
  // exact comparison relies on. A third copy would also show: equal entries at 7, 13 and 20 would
  // give three pairs.
  for (std::size_t i = 0; i < model.size(); ++i) {
    for (std::size_t j = i + 1; j < model.size(); ++j) {
      if (model[i] == model[j]) duplicates.emplace_back(i, j);
    }
  }
  EXPECT_EQ(duplicates, (std::vector<std::pair<std::size_t, std::size_t>>{{7, 13}, {30, 31}}));
  EXPECT_EQ(model[7]["ObjC"], "QLCheckInNotification");
  EXPECT_EQ(model[30]["ObjC"], "QLErrorResponse");
}

TEST(QLClassMapsTest, StoredWithTheirLength) {
  struct Stored {
    std::span<const std::uint8_t> storage;
    std::string_view text;
    std::vector<std::uint8_t> data;
  } maps[] = {
      {QLFoundationClassMapStorage(), QLFoundationClassMapText(), QLFoundationClassMap()},
      {QLApplicationModelClassMapStorage(), QLApplicationModelClassMapText(),
       QLApplicationModelClassMap()},
  };
  for (const auto& m : maps) {
    // The first four bytes hold the text's length, lowest byte first, not counting themselves:
    // 0x2C 0x01 0 0 means 44 + 256 = 300, in a storage of 304 bytes. The top byte is made unsigned
    // before the shift, since a value of 0x80 or more would otherwise reach the sign bit of an
    // int.
    std::uint32_t length =
        m.storage[0] | m.storage[1] << 8 | m.storage[2] << 16 | std::uint32_t(m.storage[3]) << 24;
    EXPECT_EQ(length, m.storage.size() - 4);
    EXPECT_EQ(length, m.text.size());
    EXPECT_EQ(m.data.size(), length);
    EXPECT_EQ(std::string(m.data.begin(), m.data.end()), m.text);
  }
}

TEST(QLPlatformClassMapperTest, RegisteringAgainOrADuplicatedEntryChangesNothing) {
  auto once = bothMaps();
  auto twice = bothMaps();
  ASSERT_TRUE(twice->registerPlatformClassMappingsFromJSON(QLApplicationModelClassMapText()));
  EXPECT_EQ(once->platformClassNameMaps(), twice->platformClassNameMaps());

  // Separates a repeat within one text from the repeated call above.
  QLPlatformClassMapper single, doubled;
  ASSERT_TRUE(single.registerPlatformClassMappingsFromJSON(R"([{"ObjC":"A","Java":"p.A"}])"));
  ASSERT_TRUE(doubled.registerPlatformClassMappingsFromJSON(
      R"([{"ObjC":"A","Java":"p.A"},{"ObjC":"A","Java":"p.A"}])"));
  EXPECT_EQ(single.platformClassNameMaps(), doubled.platformClassNameMaps());
}

TEST(QLPlatformClassMapperTest, ListsRegisterEveryElementOnEveryPlatform) {
  QLPlatformClassMapper mapper;
  ASSERT_TRUE(mapper.registerPlatformClassMappingsFromJSON(
      R"([{"ObjC":["M","I"],"Java":["j.A","j.B"],"Kotlin":"k.A"}])"));
  // The first pair spells out its type so that the braced ones after it can take it.
  for (auto [platform, name] : {std::pair{"Java", "j.A"}, {"Java", "j.B"}, {"Kotlin", "k.A"}}) {
    EXPECT_EQ(mapper.nativeClassNameForPlatform(platform, name), "I") << name;
  }
  // Names are kept apart by platform: j.A is registered for Java only, so asking for it under
  // Kotlin must miss.
  auto miss = mapper.nativeClassNameForPlatform("Kotlin", "j.A");
  ASSERT_FALSE(miss);
  EXPECT_EQ(miss.error().localizedDescription, "No native class mapping found for Kotlin/j.A");
  EXPECT_EQ(miss.error().code, int(QLNotationErrorCode::unknownClass));
}

TEST(QLPlatformClassMapperTest, BadMapsRegisterNothing) {
  struct Case {
    const char* json;
    const char* messageStart;
  } cases[] = {
      {R"([{"ObjC":"A","Java":"p.A"},)",
       "Couldn't read JSON mappings. The deserialization error was: "},
      {"", "Couldn't read JSON mappings. The deserialization error was: "},
      {R"({"ObjC":"A"})", "A class map is a list"},
      {R"([{"ObjC":"A","Java":"p.A"},{"Java":"p.B"}])", "Class map entry 1"},
      {R"([{"ObjC":"A","Java":"p.A"},{"ObjC":"B","Java":7}])", "Class map entry 1"},
      {R"([{"ObjC":"A","Java":"p.A"},{"ObjC":[],"Java":"p.B"}])", "Class map entry 1"},
      {R"([{"ObjC":"A","Java":["p.A",null]}])", "Class map entry 0"},
  };
  for (const auto& c : cases) {
    // A new mapper for each case makes the emptiness check below meaningful. Several cases put a
    // valid entry 0 before a bad entry 1, so storing entries while still checking them would leave
    // p.A behind.
    QLPlatformClassMapper mapper;
    auto registered = mapper.registerPlatformClassMappingsFromJSON(c.json);
    ASSERT_FALSE(registered) << c.json;
    EXPECT_EQ(registered.error().code, int(QLNotationErrorCode::invalidClassMap));
    // Only the start is compared, because the parser's own wording follows it in the first two
    // cases.
    EXPECT_TRUE(registered.error().localizedDescription.starts_with(c.messageStart))
        << registered.error().localizedDescription;
    EXPECT_TRUE(mapper.platformClassNameMaps().empty()) << c.json;
  }
}

TEST(QLPlatformClassMapperTest, MapsFromResourceFiles) {
  const TemporaryDirectory temporary;
  const auto directory = temporary.path() / "class-maps";
  // Makes a directory whose name ends like a map file, so "sub" leads to something that exists but
  // cannot be read as a map.
  std::filesystem::create_directories(directory / "sub.json");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the mapper reads it.
  std::ofstream(directory / "Model.json") << R"([{"ObjC":"A","Java":"p.A"}])";

  QLPlatformClassMapper mapper;
  ASSERT_TRUE(mapper.registerPlatformClassMappingsFromFileNamed(directory, "Model"));
  EXPECT_EQ(mapper.nativeClassNameForPlatform("Java", "p.A"), "A");
  using namespace std::string_view_literals;
  // "../class-maps/Model" would lead back to the existing file, so it must be refused for its
  // form. The sv suffix keeps the characters after the embedded null; as a C string that name
  // would end at "Model" and match the file.
  for (std::string_view name :
       {"Missing"sv, "sub"sv, ""sv, "."sv, ".."sv, "../class-maps/Model"sv, "Model\0x"sv}) {
    auto registered = mapper.registerPlatformClassMappingsFromFileNamed(directory, name);
    ASSERT_FALSE(registered) << name;
    EXPECT_EQ(registered.error().code, int(QLNotationErrorCode::invalidClassMap)) << name;
  }
}

}  // namespace
}  // namespace zanthe
