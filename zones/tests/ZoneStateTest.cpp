/*
 * Checks the JSON form of ZoneState in both directions: the exact text that encoding writes, and
 * what decoding accepts or refuses. hitAbsenceCount is the one required key, the others are
 * optional but must have the right type and content when they hold a value.
 */
#include <gtest/gtest.h>

#include "platform/Json.hpp"
#include "zones/ZoneState.hpp"

namespace zanthe {
namespace {

TEST(ZoneStateTest, FreshStateEncodesOnlyTheCount) {
  // Unset fields are left out and not written as null.
  EXPECT_EQ(json::encodeText(ZoneState().encode()), R"({"hitAbsenceCount":0})");
}

TEST(ZoneStateTest, FullStateRoundTripsInFieldOrder) {
  ZoneState state;
  state.lastHitTime = Date::fromSecondsSinceReferenceDate(30);
  state.dateEnteredZone = Date::fromSecondsSinceReferenceDate(60);
  state.hitAbsenceCount = 4;
  state.hitGeofeatureType = GeoFeatureType::beacon;
  // 90.5 has an exact binary form, so the date can be compared for equality after the round trip.
  state.dateLeftZone = Date::fromSecondsSinceReferenceDate(90.5);
  const std::string text = json::encodeText(state.encode());
  // Comparing the whole text pins the key order and the number forms: dates are seconds since the
  // reference date and keep a decimal (30.0), the count is written as an integer (4).
  EXPECT_EQ(text, R"({"lastHitTime":30.0,"dateEnteredZone":60.0,"hitAbsenceCount":4,)"
                  R"("hitGeofeatureType":"beacon","dateLeftZone":90.5})");
  EXPECT_EQ(json::decode<ZoneState>(text).value(), state);
}

TEST(ZoneStateTest, Decoding) {
  // A null date reads as unset, and the unknown key "other" is ignored.
  const auto counted = json::decode<ZoneState>(R"({"hitAbsenceCount": 3, "dateLeftZone": null,
      "other": true})");
  ASSERT_TRUE(counted);
  EXPECT_EQ(counted->hitAbsenceCount, 3);
  EXPECT_FALSE(counted->lastHitTime || counted->dateEnteredZone || counted->dateLeftZone ||
               counted->hitGeofeatureType);

  struct Case {
    const char* text;
    json::DecodingErrorKind kind;
  };
  // The first case has every key but the count. 1.5 is a number but not a whole one, hence
  // dataCorrupted, while "yesterday" is no number at all, hence typeMismatch.
  const Case failures[] = {
      {R"({"lastHitTime": 1, "dateEnteredZone": 2, "hitGeofeatureType": "fence",
          "dateLeftZone": 3})",
       json::DecodingErrorKind::keyNotFound},
      {R"({"hitAbsenceCount": 1.5})", json::DecodingErrorKind::dataCorrupted},
      {R"({"hitAbsenceCount": 1, "dateEnteredZone": "yesterday"})",
       json::DecodingErrorKind::typeMismatch},
      {R"({"hitAbsenceCount": 1, "hitGeofeatureType": "zone"})",
       json::DecodingErrorKind::dataCorrupted},
  };
  for (const auto& c : failures) {
    const auto decoded = json::decode<ZoneState>(c.text);
    ASSERT_FALSE(decoded) << c.text;
    EXPECT_EQ(decoded.error().kind, c.kind) << c.text;
  }
}

TEST(ZoneStateTest, GeoFeatureTypeTextsAreExact) {
  EXPECT_EQ(geoFeatureTypeFromString("fence"), GeoFeatureType::fence);
  EXPECT_EQ(geoFeatureTypeFromString("beacon"), GeoFeatureType::beacon);
  // Matching is case-sensitive, and an unknown text gives no value instead of a default type.
  EXPECT_EQ(geoFeatureTypeFromString("Fence"), std::nullopt);
  EXPECT_EQ(geoFeatureTypeFromString("zone"), std::nullopt);
}

}  // namespace
}  // namespace zanthe
