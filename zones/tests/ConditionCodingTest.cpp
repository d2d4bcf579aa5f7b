/*
 * Checks how JSON text becomes a zone condition: which kind is chosen when several keys compete,
 * which decoding error a malformed text yields, and how nested combinators come out. Text goes
 * through decodeCondition, which wraps the result in a small holder type so that json::decode can
 * start at the root of the text. Successful results are judged by kind() and by casts to the
 * combinator types, failed ones by the kind of the error. The tests share nothing but constant
 * text fragments, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Json.hpp"
#include "zones/conditions/CompositeConditions.hpp"
#include "zones/conditions/ZoneConditionCoding.hpp"

namespace zanthe {
namespace {

// json::decode<T> builds a T through its static decode function, and a smart pointer has no such
// member. This holder supplies it and hands the root decoder straight to ZoneConditionCoding, so
// the whole text is read as one condition and not as a field of something larger.
struct ConditionHolder {
  ZoneConditionPtr condition;
  static ConditionHolder decode(const json::Decoder& decoder) {
    return ConditionHolder{ZoneConditionCoding::decode(decoder)};
  }
};

// Unwraps the holder and passes a decoding error on unchanged, so callers see the very kind and
// description that the decoder reported.
std::expected<ZoneConditionPtr, json::DecodingError> decodeCondition(const std::string& text) {
  auto decoded = json::decode<ConditionHolder>(text);
  if (!decoded) return std::unexpected(decoded.error());
  return decoded->condition;
}

// These are bare members without the outer braces, so a test can join several into one object, as
// in "{" + kDwell + ", " + kTimeActive + "}".
constexpr const char* kSpeed = R"("speed": {"minimum": 0, "maximum": 10})";
constexpr const char* kDwell = R"("dwellTime": {"interval": 60})";
constexpr const char* kTimeActive = R"("timeActive": {"start": "0900", "end": "1700"})";

// The kind follows a fixed ranking of the keys, not their order in the text. A key whose value is
// null counts as absent, so {"never": null, "speed": ...} gives speed. For "never" any other value
// selects it, even 0 or false, because its presence is what matters and its content is not
// interpreted.
TEST(ConditionCodingTest, KindKeyPrecedence) {
  struct Case {
    std::string object;
    ConditionCodingKey expected;
  };
  const Case cases[] = {
      {std::string("{") + kSpeed + "}", ConditionCodingKey::speed},
      {std::string(R"({"never": null, )") + kSpeed + "}", ConditionCodingKey::speed},
      {R"({"never": 0})", ConditionCodingKey::never},
      {R"({"never": false})", ConditionCodingKey::never},
      {R"({"never": "no"})", ConditionCodingKey::never},
      {R"({"never": {}})", ConditionCodingKey::never},
      // timeActive ranks before dwellTime although it is declared after it.
      {std::string("{") + kDwell + ", " + kTimeActive + "}", ConditionCodingKey::timeActive},
      // A present "and" wins and the lower-ranked value is not read at all.
      {R"({"and": [], "speed": "not an object"})", ConditionCodingKey::and_},
      {R"({"or": [], "retriggerTime": {"interval": 5}})", ConditionCodingKey::or_},
      {R"({"retriggerTime": {"interval": 5}, "timeActive": 3})", ConditionCodingKey::retriggerTime},
      {R"({"dateRange": {"startDate": "2026-01-01T00:00:00Z", "endDate": "2026-02-01T00:00:00Z"},
          "travelPath": {}})",
       ConditionCodingKey::dateRange},
      {R"({"travelPath": {"minimumGeofeaturesCrossed": 2, "sequential": true,
          "timeOutSeconds": 30}, "travelDirection": {}})",
       ConditionCodingKey::travelPath},
      {R"({"travelDirection": {"fromAngle": 1, "toAngle": 2}, "unknown": 1})",
       ConditionCodingKey::travelDirection},
  };
  for (const auto& c : cases) {
    const auto decoded = decodeCondition(c.object);
    // The streamed message is evaluated only when the assertion fails, which matters because
    // error() may not be called on a result that holds a value.
    ASSERT_TRUE(decoded) << c.object << ": " << decoded.error().description();
    EXPECT_EQ((*decoded)->kind(), c.expected) << c.object;
  }
}

// The error kind tells where decoding stopped. With no usable key, as in {} or with each key null,
// the object is dataCorrupted. Once a kind is chosen, its fields are strict: a missing one is
// keyNotFound, a null one valueNotFound and a wrong JSON type typeMismatch. The fraction 2.5 for a
// whole-number field has the right JSON type but an impossible value, so it is dataCorrupted.
TEST(ConditionCodingTest, FailuresAreDecodingErrors) {
  struct Case {
    std::string object;
    json::DecodingErrorKind kind;
  };
  const Case cases[] = {
      {"{}", json::DecodingErrorKind::dataCorrupted},
      {R"({"Speed": {"minimum": 0, "maximum": 1}})", json::DecodingErrorKind::dataCorrupted},
      {R"({"never": null, "speed": null})", json::DecodingErrorKind::dataCorrupted},
      // An "and" that is not an array fails although a valid "speed" stands beside it.
      {std::string(R"({"and": {}, )") + kSpeed + "}", json::DecodingErrorKind::typeMismatch},
      {R"({"or": [1]})", json::DecodingErrorKind::typeMismatch},
      {R"({"or": [{}]})", json::DecodingErrorKind::dataCorrupted},
      {R"({"speed": {"minimum": 0}})", json::DecodingErrorKind::keyNotFound},
      {R"({"speed": {"minimum": 0, "maximum": null}})", json::DecodingErrorKind::valueNotFound},
      {R"({"speed": {"minimum": "0", "maximum": 1}})", json::DecodingErrorKind::typeMismatch},
      {R"({"travelPath": {"minimumGeofeaturesCrossed": 2.5, "sequential": true,
          "timeOutSeconds": 30}})",
       json::DecodingErrorKind::dataCorrupted},
      {R"({"retriggerTime": {}})", json::DecodingErrorKind::keyNotFound},
      {R"({"timeActive": {"start": 900, "end": "1700"}})", json::DecodingErrorKind::typeMismatch},
  };
  for (const auto& c : cases) {
    const auto decoded = decodeCondition(c.object);
    ASSERT_FALSE(decoded) << c.object;
    EXPECT_EQ(decoded.error().kind, c.kind) << c.object << ": " << decoded.error().description();
  }
  EXPECT_NE(decodeCondition("{}").error().description().find("Unable to decode condition"),
            std::string::npos);
}

TEST(ConditionCodingTest, CombinatorsKeepOrderAndNest) {
  const auto decoded = decodeCondition(
      R"({"and": [{"or": [{"never": 1}, {"dwellTime": {"interval": 1}}]}, {"never": 1}]})");
  ASSERT_TRUE(decoded) << decoded.error().description();
  // The cast works on a raw pointer and yields null for another type. The tree stays owned by
  // decoded, so all and any are valid until the test ends.
  const auto* all = dynamic_cast<const AndCondition*>(decoded->get());
  ASSERT_NE(all, nullptr);
  ASSERT_EQ(all->conditions.size(), 2u);
  EXPECT_EQ(all->conditions[0]->kind(), ConditionCodingKey::or_);
  EXPECT_EQ(all->conditions[1]->kind(), ConditionCodingKey::never);
  const auto* any = dynamic_cast<const OrCondition*>(all->conditions[0].get());
  ASSERT_NE(any, nullptr);
  EXPECT_EQ(any->conditions[1]->kind(), ConditionCodingKey::dwellTime);
}

// Wraps one "never" leaf in the given number of "and" arrays, with as many closings as openings.
// For 2 the text is {"and": [{"and": [{"never": 1}]}]}, and for 0 only the leaf is left.
std::string nestedAnds(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += R"({"and": [)";
  text += R"({"never": 1})";
  for (int i = 0; i < levels; ++i) text += "]}";
  return text;
}

// The limit counts the combinators around the leaf and is itself allowed: exactly
// kMaximumNestingDepth of them decode, while one more is reported as dataCorrupted.
TEST(ConditionCodingTest, NestingDepthIsLimited) {
  const auto deepest = decodeCondition(nestedAnds(ZoneConditionCoding::kMaximumNestingDepth));
  EXPECT_TRUE(deepest) << deepest.error().description();
  const auto tooDeep = decodeCondition(nestedAnds(ZoneConditionCoding::kMaximumNestingDepth + 1));
  ASSERT_FALSE(tooDeep);
  EXPECT_EQ(tooDeep.error().kind, json::DecodingErrorKind::dataCorrupted);
}

TEST(ConditionCodingTest, KindKeysAreExactTexts) {
  EXPECT_EQ(conditionCodingKeyFromString("and"), ConditionCodingKey::and_);
  EXPECT_EQ(conditionCodingKeyFromString("travelDirection"), ConditionCodingKey::travelDirection);
  EXPECT_EQ(conditionCodingKeyFromString("And"), std::nullopt);
  // The enumerators carry an underscore because and and or are reserved words in C++. The JSON
  // text must not show it.
  EXPECT_EQ(toString(ConditionCodingKey::or_), "or");
}

}  // namespace
}  // namespace zanthe
