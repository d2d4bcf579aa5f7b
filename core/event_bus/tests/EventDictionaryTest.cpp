/*
 * Checks how payload dictionaries are built from fixes and headings, how they merge, and how
 * proximity words and the encoding error convert. Expected maps are written out in full, so a
 * missing, extra or altered entry fails the comparison. The merge and proximity tests run through
 * tables of cases and name the failing case in their message. Nothing is shared between the tests
 * beyond two small value helpers.
 */
#include "core/event_bus/EventDictionary.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/event_bus/EncodingError.hpp"

namespace zanthe {
namespace {

// Variant equality compares the held alternative before the value, so the helper must produce a
// double, as the code under test does; num(-1) converts the int to double first.
std::optional<PayloadValue> num(double v) {
  return PayloadValue{v};
}
// The explicit std::string selects the text alternative of the payload value.
std::optional<PayloadValue> text(const char* v) {
  return PayloadValue{std::string(v)};
}

TEST(EventDictionaryTest, FixGivesExactlySixValuesAsTheyStand) {
  Location fix;
  fix.coordinate = {52.52, 13.405};
  fix.altitude = 34.5;
  fix.horizontalAccuracy = -1;  // invalid coordinate marker is passed on
  fix.verticalAccuracy = 3.25;
  fix.speed = -1;   // unavailable speed stays -1
  // Set to a value other than the default so that a course entry slipping into the result would
  // break the exact map comparison.
  fix.course = 90;  // not part of the dictionary
  EXPECT_EQ(toEventDictionary(fix), (EventDictionary{{"latitude", num(52.52)},
                                                     {"longitude", num(13.405)},
                                                     {"altitude", num(34.5)},
                                                     {"horizontalAccuracy", num(-1)},
                                                     {"verticalAccuracy", num(3.25)},
                                                     {"speed", num(-1)}}));
}

TEST(EventDictionaryTest, HeadingGivesExactlyThreeValues) {
  // The two headings differ, 271.5 against 273.25, so exchanging them under their keys would be
  // noticed.
  Heading heading{.magneticHeading = 271.5, .trueHeading = 273.25, .headingAccuracy = -1};
  EXPECT_EQ(toEventDictionary(heading), (EventDictionary{{"trueHeading", num(273.25)},
                                                         {"magneticHeading", num(271.5)},
                                                         {"headingAccuracy", num(-1)}}));
}

// The cases cover overlapping keys, an empty map on either side, and an entry without a value. In
// the first one, b goes from 2 to 20, a stays and c is added.
TEST(EventDictionaryTest, MergeRules) {
  struct Case {
    const char* name;
    EventDictionary left;
    EventDictionary right;
    EventDictionary expected;
  };
  const Case cases[] = {
      {"right wins on equal keys, others stay or are added",
       {{"a", num(1)}, {"b", num(2)}},
       {{"b", num(20)}, {"c", num(30)}},
       {{"a", num(1)}, {"b", num(20)}, {"c", num(30)}}},
      {"empty right changes nothing", {{"a", num(1)}}, {}, {{"a", num(1)}}},
      {"into empty gives the right", {}, {{"x", text("y")}}, {{"x", text("y")}}},
      {"absent value replaces a present one and keeps the key",
       {{"k", num(1)}},
       {{"k", std::nullopt}},
       {{"k", std::nullopt}}},
  };
  for (const Case& c : cases) {
    // The merge changes its left operand, so it works on a copy and the table stays const.
    EventDictionary left = c.left;
    const EventDictionary right = c.right;
    left += right;
    EXPECT_EQ(left, c.expected) << c.name;
    // Comparing with the table's own map shows that merging left the right operand unchanged.
    EXPECT_EQ(right, c.right) << c.name;
  }
}

TEST(EventDictionaryTest, PayloadOfHeadingAndFixHoldsAllKeys) {
  EventDictionary payload{{"fenceId", text("f-1")}, {"fenceName", text("Depot")}};
  // Default-constructed readings are enough here, since each builder writes its keys whatever the
  // values are.
  payload += toEventDictionary(Heading{});
  payload += toEventDictionary(Location{});
  // 2 entries given above, 3 from the heading and 6 from the fix make 11; a key shared between the
  // sources would lower the count.
  EXPECT_EQ(payload.size(), 11u);
}

// The near misses differ from a valid word by case, by a space before or after it, or by extra
// letters, which rules out case folding, trimming and prefix matching.
TEST(ProximityDescriptionTest, OnlyExactWordsNameAProximity) {
  const std::pair<const char*, Proximity> cases[] = {
      {"immediate", Proximity::immediate},
      {"near", Proximity::near},
      {"far", Proximity::far},
      {"unknown", Proximity::unknown},
      {"Near", Proximity::unknown},
      {"NEAR", Proximity::unknown},
      {" near", Proximity::unknown},
      {"near ", Proximity::unknown},
      {"", Proximity::unknown},
      {"nearby", Proximity::unknown},
  };
  for (const auto& [description, expected] : cases) {
    EXPECT_EQ(proximityFromDescription(description), expected) << '"' << description << '"';
  }
  // Round trip through toString: three values come back by matching their word, and unknown comes
  // back through the fallback.
  for (Proximity p : {Proximity::unknown, Proximity::immediate, Proximity::near, Proximity::far}) {
    EXPECT_EQ(proximityFromDescription(toString(p)), p);
  }
}

TEST(EncodingErrorTest, CarriesThePlatformDefaultsAsAnError) {
  const Error e = toError(EncodingError::unexpectedObject);
  EXPECT_EQ(e.domain, "QLZantheSDK.EncodingError");
  EXPECT_EQ(e.code, 0);
  // The enum has a single case, so both sides hash the same value; this shows that the type can be
  // hashed and that the result is repeatable.
  EXPECT_EQ(std::hash<EncodingError>{}(EncodingError::unexpectedObject),
            std::hash<EncodingError>{}(EncodingError::unexpectedObject));
}

}  // namespace
}  // namespace zanthe
