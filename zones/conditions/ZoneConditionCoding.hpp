// ZoneConditionCoding: turns condition objects of a zone page into ZoneCondition values. A
// condition object names its kind by one kind key ("speed": {...}); when several kind keys are
// present (a null value counts as absent) the first in precedence order wins and the others are
// not read: never, and, or, retriggerTime, timeActive, dwellTime, dateRange, travelPath,
// travelDirection, speed.
//
//   auto zone = decoder.keyed();
//   ZoneConditionPtr enablement = ZoneConditionCoding::decodeFromContainer(zone, "zoneEnablement");
//
// Failures are thrown as json::DecodingException, for the enclosing decoder to report.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Json.hpp"
#include "zones/conditions/ZoneCondition.hpp"

namespace zanthe {

struct ZoneConditionCoding {
  static constexpr std::string_view kNoConditionMessage = "Unable to decode condition";
  // "and"/"or" nested deeper than this fail as data corrupted, so a hostile page cannot exhaust
  // the stack during decoding or evaluation.
  static constexpr int kMaximumNestingDepth = 64;
  static constexpr std::array<ConditionCodingKey, 10> kPrecedence = {
      ConditionCodingKey::never,
      ConditionCodingKey::and_,
      ConditionCodingKey::or_,
      ConditionCodingKey::retriggerTime,
      ConditionCodingKey::timeActive,
      ConditionCodingKey::dwellTime,
      ConditionCodingKey::dateRange,
      ConditionCodingKey::travelPath,
      ConditionCodingKey::travelDirection,
      ConditionCodingKey::speed,
  };

  // Decodes the condition object stored under `key` of an enclosing object.
  static ZoneConditionPtr decodeFromContainer(const json::KeyedDecoder& container,
                                              std::string_view key);
  // Decodes one condition object. `depth` counts the combinators around it (1 at the top).
  static ZoneConditionPtr decode(const json::Decoder& conditionObject, int depth = 1);
  // Decodes every element of an array of condition objects, in order; the first failure ends it.
  static std::vector<ZoneConditionPtr> decodeFromUnkeyedContainer(json::UnkeyedDecoder& container,
                                                                  int depth = 1);

  // The time-of-day and date texts in the condition tree that do not read (their conditions are
  // never met), in tree order, each with its kind: {"timeActive", "9h30"}.
  static std::vector<std::pair<ConditionCodingKey, std::string>> unreadableTexts(
      const ZoneCondition& condition);
};

}  // namespace zanthe
