/*
 * Decodes zone page JSON into a Page and checks what comes out: the values read, the faults that
 * reject the whole page and with which error kind, and the faults that are only logged while the
 * page survives. Most tests take a valid object from the ZoneJson.hpp helpers, change one part of
 * it and decode the result, so a failure points at that part. The PageWarningTest cases also read
 * the messages captured under the zone log scope and must clear the capture between decodes, or
 * earlier messages would be counted again. The last test reads a page from disk instead.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/Clock.hpp"
#include "platform/Json.hpp"
#include "testing/CapturingLogListener.hpp"
#include "zones/Page.hpp"
#include "zones/tests/ZoneJson.hpp"

namespace zanthe {
namespace {

using testing::pageObject;
using testing::zoneObject;

TEST(PageTest, EmptyPageDecodes) {
  // Two clock readings bracket the decode, so the creation date can be checked without knowing its
  // exact value.
  const Date before = Clock::system().now();
  auto object = pageObject(json::Value::array());
  object["creationDate"] = 12;  // not read: the page is dated when decoded
  const auto page = json::decodeValue<Page>(object);
  // A fatal assertion, because the lines below dereference page, which holds no value after a
  // failed decode. The streamed error is evaluated only when the assertion fails, so reading
  // error() here does not touch a successful result.
  ASSERT_TRUE(page) << page.error().description();
  EXPECT_TRUE(page->zones.empty());
  EXPECT_EQ(page->ruleDownloadInterval, 3600);
  EXPECT_TRUE(page->geometry.is<GeoCircle>());
  EXPECT_GE(page->creationDate, before);
  EXPECT_LE(page->creationDate, Clock::system().now());
}

TEST(PageTest, ZoneDecodesEveryField) {
  auto zone = zoneObject();
  // zoneObject already holds one fence, so the beacon becomes index 1 of two geofeatures.
  zone["geofeatures"].push_back(testing::beaconElement());
  const auto page = json::decodeValue<Page>(pageObject(json::Value::array({zone})));
  ASSERT_TRUE(page) << page.error().description();
  ASSERT_EQ(page->zones.size(), 1u);
  const Zone& z = page->zones[0];
  EXPECT_EQ(z.zoneId.toString(), "6F1A8B1E-2C3D-4E5F-8A9B-0C1D2E3F4A5B");
  EXPECT_EQ(z.name, "Gate Square");
  EXPECT_EQ(z.tags, std::vector<std::string>{"landmark"});
  // The three conditions of the fixture are of different kinds, so one read under another's key
  // would show up here.
  EXPECT_EQ(z.zoneEnablement->kind(), ConditionCodingKey::and_);
  EXPECT_EQ(z.triggerOnEntryConditions->kind(), ConditionCodingKey::speed);
  EXPECT_EQ(z.triggerOnDwellConditions->kind(), ConditionCodingKey::dwellTime);
  EXPECT_TRUE(z.triggerOnExit);
  ASSERT_EQ(z.geofeatures.size(), 2u);
  EXPECT_EQ(z.geofeatures[1].type(), GeoFeatureType::beacon);
  ASSERT_EQ(z.actions.size(), 2u);
  EXPECT_EQ(actionType(z.actions[1]), ZoneActionType::url);
  EXPECT_EQ(z.customData.at("category"), "square");
}

TEST(PageTest, ZoneKeys) {
  struct Case {
    const char* what;
    std::function<void(json::Value&)> change;
    std::optional<json::DecodingErrorKind> error;  // nothing: decodes
  };
  // A missing key gives keyNotFound, a null valueNotFound, a value of another JSON type
  // typeMismatch, and a value of the right type with unusable content dataCorrupted. The shortened
  // id, for example, is still a string but lacks the last group of a UUID. Empty lists and an
  // empty customData decode, whereas leaving the keys actions or customData out does not.
  const Case cases[] = {
      {"empty lists",
       [](json::Value& z) {
         z["geofeatures"] = json::Value::array();
         z["actions"] = json::Value::array();
         z["customData"] = json::Value::object();
       },
       std::nullopt},
      {"lower-case id",
       [](json::Value& z) { z["zoneId"] = "6f1a8b1e-2c3d-4e5f-8a9b-0c1d2e3f4a5b"; }, std::nullopt},
      {"no actions", [](json::Value& z) { z.erase("actions"); },
       json::DecodingErrorKind::keyNotFound},
      {"no customData", [](json::Value& z) { z.erase("customData"); },
       json::DecodingErrorKind::keyNotFound},
      {"numeric customData", [](json::Value& z) { z["customData"]["floor"] = 3; },
       json::DecodingErrorKind::typeMismatch},
      {"null name", [](json::Value& z) { z["name"] = nullptr; },
       json::DecodingErrorKind::valueNotFound},
      {"bad id", [](json::Value& z) { z["zoneId"] = "6F1A8B1E-2C3D-4E5F-8A9B"; },
       json::DecodingErrorKind::dataCorrupted},
      {"numeric tag", [](json::Value& z) { z["tags"].push_back(1); },
       json::DecodingErrorKind::typeMismatch},
      {"exit as text", [](json::Value& z) { z["triggerOnExit"] = "true"; },
       json::DecodingErrorKind::typeMismatch},
      {"geofeatures as object", [](json::Value& z) { z["geofeatures"] = json::Value::object(); },
       json::DecodingErrorKind::typeMismatch},
      {"no dwell condition", [](json::Value& z) { z.erase("triggerOnDwellConditions"); },
       json::DecodingErrorKind::keyNotFound},
      {"null enablement", [](json::Value& z) { z["zoneEnablement"] = nullptr; },
       json::DecodingErrorKind::valueNotFound},
      {"empty entry condition",
       [](json::Value& z) { z["triggerOnEntryConditions"] = json::Value::object(); },
       json::DecodingErrorKind::dataCorrupted},
  };
  // The id prints in upper case whichever case the input used, so one text serves the unchanged id
  // and the lower-case one.
  const std::string lowerId = "6F1A8B1E-2C3D-4E5F-8A9B-0C1D2E3F4A5B";
  for (const auto& c : cases) {
    // Each case edits its own new zone, so changes do not add up from one case to the next.
    auto zone = zoneObject();
    c.change(zone);
    const auto page = json::decodeValue<Page>(pageObject(json::Value::array({zone})));
    if (c.error) {
      ASSERT_FALSE(page) << c.what;
      EXPECT_EQ(page.error().kind, *c.error) << c.what << ": " << page.error().description();
    } else {
      ASSERT_TRUE(page) << c.what << ": " << page.error().description();
      EXPECT_EQ(page->zones[0].zoneId.toString(), lowerId) << c.what;
    }
  }
}

TEST(PageTest, OneMalformedZoneFailsThePageNamingTheFault) {
  // The faulty zone goes between two valid ones, which shows that it is not simply dropped while
  // its neighbours are kept.
  auto faulty = zoneObject();
  // Differs from the accepted "fence" only in its first letter. It is still a string, hence
  // dataCorrupted and not typeMismatch.
  faulty["geofeatures"][0]["type"] = "Fence";
  const auto page =
      json::decodeValue<Page>(pageObject(json::Value::array({zoneObject(), faulty, zoneObject()})));
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().kind, json::DecodingErrorKind::dataCorrupted);
  // The path runs from the page down to the offending key and counts array positions from zero:
  // the faulty zone is the second of three, so "Index 1", and its only geofeature is "Index 0".
  const std::vector<std::string> path = {"zones", "Index 1", "geofeatures", "Index 0", "type"};
  EXPECT_EQ(page.error().codingPath, path);
  EXPECT_NE(page.error().description().find("Fence"), std::string::npos)
      << page.error().description();
}

TEST(PageTest, PageKeys) {
  auto noInfo = pageObject(json::Value::array({zoneObject()}));
  noInfo.erase("pageInfo");
  EXPECT_EQ(json::decodeValue<Page>(noInfo).error().kind, json::DecodingErrorKind::keyNotFound);

  auto noZones = pageObject(json::Value::array());
  noZones.erase("zones");
  EXPECT_EQ(json::decodeValue<Page>(noZones).error().kind, json::DecodingErrorKind::keyNotFound);

  // Zero and negative intervals pass through decoding unchanged, so whoever uses
  // ruleDownloadInterval cannot count on it being positive.
  for (const double interval : {0.0, -30.0}) {
    auto page = pageObject(json::Value::array());
    page["pageInfo"]["ruleDownloadInterval"] = interval;
    EXPECT_EQ(json::decodeValue<Page>(page).value().ruleDownloadInterval, interval);
  }

  // Duplicated zones, and a geofeature identifier used again in another zone, are kept.
  auto twin = zoneObject();
  // Both twins carry the same zoneId and the same two fence ids. Repeated geofeature ids matter
  // only within one zone, as the test of left-out geofeatures shows.
  twin["geofeatures"].push_back(testing::circleFenceElement("fence-2"));
  const auto page = json::decodeValue<Page>(pageObject(json::Value::array({twin, twin})));
  ASSERT_TRUE(page) << page.error().description();
  ASSERT_EQ(page->zones.size(), 2u);
  EXPECT_EQ(page->zones[1].geofeatures.size(), 2u);
}

// A zone page whose zones carry the given conditions, with a zone of valid conditions before and
// after; the returned page must keep all of them.
class PageWarningTest : public ::testing::Test {
 protected:
  // Limited to the zone scope, so messages logged under other scopes do not upset the counts
  // below.
  std::vector<std::string> zoneWarnings() { return capture.messages(Zone::kLogScope); }
  // GoogleTest builds a new fixture object for each test, so nothing captured carries over between
  // tests, only between the cases of one loop.
  LogCapture capture;
};

TEST_F(PageWarningTest, UnreadableTimeTextsNeverFailThePage) {
  struct Case {
    const char* condition;
    const char* text;  // named in the one warning; nothing: no warning
  };
  // The first four cases hold one unreadable text each, the fourth of them two levels deep inside
  // "or" and "and", so nested conditions are checked too. A readable text next to it must not add
  // a second warning. "2400" and "930" raise none, so a time text need not have four digits or
  // stop at 2359.
  const Case cases[] = {
      {R"({"timeActive": {"start": "nine", "end": "1700"}})", "nine"},
      {R"({"timeActive": {"start": "0900", "end": "17:00"}})", "17:00"},
      {R"({"dateRange": {"startDate": "2026-01-01", "endDate": "2026-07-01T00:00:00Z"}})",
       "2026-01-01"},
      {R"({"or": [{"never": {}}, {"and": [{"dateRange": {"startDate": "2026-01-01T00:00:00Z",
           "endDate": "July"}}]}]})",
       "July"},
      {R"({"timeActive": {"start": "2400", "end": "930"}})", nullptr},
      {R"({"dateRange": {"startDate": "2026-01-01T00:00:00Z", "endDate": "2026-07-01T00:00:00Z"}})",
       nullptr},
  };
  for (const auto& c : cases) {
    capture.clear();
    // The odd zone has its own name and stands between two ordinary zones, so the warning can be
    // tied to it and the size check shows that no zone was lost.
    auto odd = zoneObject();
    odd["name"] = "Odd Hours";
    odd["zoneEnablement"] = testing::parsed(c.condition);
    const auto page =
        json::decodeValue<Page>(pageObject(json::Value::array({zoneObject(), odd, zoneObject()})));
    ASSERT_TRUE(page) << c.condition << ": " << page.error().description();
    ASSERT_EQ(page->zones.size(), 3u) << c.condition;
    const auto warnings = zoneWarnings();
    if (!c.text) {
      // front() is reached only if the list is not empty, since the message is built on failure
      // alone.
      EXPECT_TRUE(warnings.empty()) << c.condition << ": " << warnings.front();
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u) << c.condition;
    EXPECT_NE(warnings[0].find("Odd Hours"), std::string::npos) << warnings[0];
    // The quotes are part of the search, so a longer text does not match: "2026-01-01" with its
    // closing quote is not found in "2026-01-01T00:00:00Z".
    EXPECT_NE(warnings[0].find(std::string("\"") + c.text + "\""), std::string::npos)
        << warnings[0];
  }
}

TEST_F(PageWarningTest, ImpossibleOrRepeatedGeofeaturesAreLeftOut) {
  struct Case {
    const char* what;
    const char* geometry;  // of a second fence "bad"
    const char* fault;     // a word of the warning
  };
  // Coordinates are given as longitude, then latitude: in [13.4, 200] the longitude is fine and
  // the latitude lies beyond 90, as does that of the vertex [1, 95]. The fault text is matched as
  // the warning prints it, so the number written 3e52 is looked for as "3e+52".
  const Case cases[] = {
      {"latitude 200", R"({"type": "Circle", "coordinates": [13.4, 200], "radius": 50})", "200"},
      {"negative radius", R"({"type": "Circle", "coordinates": [13.4, 52.5], "radius": -50})",
       "-50"},
      {"longitude 3e52", R"({"type": "Circle", "coordinates": [3e52, 2], "radius": 0})", "3e+52"},
      {"empty ring", R"({"type": "Polygon", "coordinates": [[]]})", "vertex"},
      {"vertex beyond the pole",
       R"({"type": "Polygon", "coordinates": [[[0, 0], [0, 1], [1, 95], [0, 0]]]})", "95"},
      {"point beyond 180", R"({"type": "Point", "coordinates": [181, 0]})", "181"},
  };
  for (const auto& c : cases) {
    capture.clear();
    auto zone = zoneObject();
    zone["name"] = "Broken Fences";
    // Starts as a valid fence and has only its geometry replaced, so no other key can be the
    // reason for leaving it out.
    auto bad = testing::circleFenceElement("bad");
    bad["geometry"] = testing::parsed(c.geometry);
    zone["geofeatures"].push_back(bad);
    // Added after the bad fence to show that the geofeatures behind a rejected one are still
    // decoded and move up, here from index 2 to 1.
    zone["geofeatures"].push_back(testing::circleFenceElement("fence-2"));
    const auto page = json::decodeValue<Page>(pageObject(json::Value::array({zone, zoneObject()})));
    ASSERT_TRUE(page) << c.what << ": " << page.error().description();
    ASSERT_EQ(page->zones.size(), 2u) << c.what;
    const auto& kept = page->zones[0].geofeatures;
    ASSERT_EQ(kept.size(), 2u) << c.what;
    EXPECT_EQ(kept[0].geoFeatureId(), "fence-1");
    EXPECT_EQ(kept[1].geoFeatureId(), "fence-2");
    const auto warnings = zoneWarnings();
    ASSERT_EQ(warnings.size(), 1u) << c.what;
    EXPECT_NE(warnings[0].find("Broken Fences"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("\"bad\""), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(c.fault), std::string::npos) << c.what << ": " << warnings[0];
  }

  // The first geofeature with an id stays; a later one of the same zone is left out.
  capture.clear();
  auto zone = zoneObject();
  auto again = testing::circleFenceElement("fence-1");
  // The other centre tells the two fences apart: a longitude of 13.4 below means the first one
  // stayed, 2.35 would mean the later one replaced it.
  again["geometry"]["coordinates"] = json::Value::array({2.35, 48.85});
  zone["geofeatures"].push_back(again);
  // A beacon that reuses a fence's id counts as a repeat as well, so ids are compared across both
  // types. Together with the fence above this makes the two warnings.
  zone["geofeatures"].push_back(testing::beaconElement("fence-1"));
  const auto page = json::decodeValue<Page>(pageObject(json::Value::array({zone})));
  ASSERT_TRUE(page) << page.error().description();
  ASSERT_EQ(page->zones[0].geofeatures.size(), 1u);
  EXPECT_EQ(page->zones[0].geofeatures[0].geometry().centre().longitude(), 13.4);
  EXPECT_EQ(zoneWarnings().size(), 2u);
}

TEST(PageTest, BundledExamplePageDecodes) {
  std::string text;
  {
    // The path is joined from adjacent string literals, so the build must define ZANTHE_SOURCE_DIR
    // as a quoted string.
    FILE* file = std::fopen(ZANTHE_SOURCE_DIR "/examples/data/zones.json", "rb");
    ASSERT_NE(file, nullptr);
    char buffer[4096];
    // n is the number of bytes really read. Appending just those keeps leftovers of the previous
    // block out of the text when the last block is short.
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
  }
  const auto page = json::decode<Page>(text);
  ASSERT_TRUE(page) << page.error().description();
  // A lower bound, so the example can gain zones without a change here.
  EXPECT_GE(page->zones.size(), 24u);
}

}  // namespace
}  // namespace zanthe
