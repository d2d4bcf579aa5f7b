#include <gtest/gtest.h>

#include <functional>

#include "platform/Clock.hpp"
#include "platform/Json.hpp"
#include "zones/Page.hpp"
#include "zones/tests/ZoneJson.hpp"

namespace zanthe {
namespace {

using testing::pageObject;
using testing::zoneObject;

TEST(PageTest, EmptyPageDecodes) {
  const Date before = Clock::system().now();
  auto object = pageObject(json::Value::array());
  object["creationDate"] = 12;  // not read: the page is dated when decoded
  const auto page = json::decodeValue<Page>(object);
  ASSERT_TRUE(page) << page.error().description();
  EXPECT_TRUE(page->zones.empty());
  EXPECT_EQ(page->ruleDownloadInterval, 3600);
  EXPECT_TRUE(page->geometry.is<GeoCircle>());
  EXPECT_GE(page->creationDate, before);
  EXPECT_LE(page->creationDate, Clock::system().now());
}

TEST(PageTest, ZoneDecodesEveryField) {
  auto zone = zoneObject();
  zone["geofeatures"].push_back(testing::beaconElement());
  const auto page = json::decodeValue<Page>(pageObject(json::Value::array({zone})));
  ASSERT_TRUE(page) << page.error().description();
  ASSERT_EQ(page->zones.size(), 1u);
  const Zone& z = page->zones[0];
  EXPECT_EQ(z.zoneId.toString(), "6F1A8B1E-2C3D-4E5F-8A9B-0C1D2E3F4A5B");
  EXPECT_EQ(z.name, "Gate Square");
  EXPECT_EQ(z.tags, std::vector<std::string>{"landmark"});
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
      {"unreadable date range",
       [](json::Value& z) {
         z["zoneEnablement"] = testing::parsed(
             R"({"dateRange": {"startDate": "1 June", "endDate": "2026-07-01T00:00:00Z"}})");
       },
       json::DecodingErrorKind::dataCorrupted},
      {"time of day 2400",
       [](json::Value& z) {
         z["triggerOnEntryConditions"] =
             testing::parsed(R"({"timeActive": {"start": "2400", "end": "0600"}})");
       },
       json::DecodingErrorKind::dataCorrupted},
  };
  const std::string lowerId = "6F1A8B1E-2C3D-4E5F-8A9B-0C1D2E3F4A5B";
  for (const auto& c : cases) {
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
  auto faulty = zoneObject();
  faulty["geofeatures"][0]["type"] = "Fence";
  const auto page =
      json::decodeValue<Page>(pageObject(json::Value::array({zoneObject(), faulty, zoneObject()})));
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().kind, json::DecodingErrorKind::dataCorrupted);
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

  for (const double interval : {0.0, -30.0}) {
    auto page = pageObject(json::Value::array());
    page["pageInfo"]["ruleDownloadInterval"] = interval;
    EXPECT_EQ(json::decodeValue<Page>(page).value().ruleDownloadInterval, interval);
  }

  // Duplicated zones and geofeature identifiers are all kept.
  auto twin = zoneObject();
  twin["geofeatures"].push_back(testing::circleFenceElement());
  const auto page = json::decodeValue<Page>(pageObject(json::Value::array({twin, twin})));
  ASSERT_TRUE(page) << page.error().description();
  ASSERT_EQ(page->zones.size(), 2u);
  EXPECT_EQ(page->zones[1].geofeatures.size(), 2u);
}

TEST(PageTest, BundledExamplePageDecodes) {
  std::string text;
  {
    FILE* file = std::fopen(ZANTHE_SOURCE_DIR "/examples/data/zones.json", "rb");
    ASSERT_NE(file, nullptr);
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
  }
  const auto page = json::decode<Page>(text);
  ASSERT_TRUE(page) << page.error().description();
  EXPECT_GE(page->zones.size(), 24u);
}

}  // namespace
}  // namespace zanthe
