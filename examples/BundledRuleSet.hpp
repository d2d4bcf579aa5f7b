// BundledRuleSet: the rule set the example host's backend serves, made from a zone page at start,
// so the zones and the rules never tell two stories about one place.
//
//   const auto bundled = BundledRuleSet::fromPage(page);
//   rig->serveRuleSetNotation(*QLNotationRuleSetSerializer().encode(*bundled.ruleSet));
//   bundled.geoFeatureIdOf(fence->ID().value_or(""));   // "gate-square"
//
// Each fence of a zone becomes one rule: its fence filter, under a composite filter with the
// zone's time-of-day window when its entry conditions name one (below), and the zone's two
// actions: a zone check-in/out action (check-outs only for zones that trigger on exit) and an
// application-notification action carrying the zone's custom data, followed by a message or URL
// action for each of the zone's own actions, in the page's order.
// Beacons are left out (the example track carries no sightings).
//
// Time windows: an entry condition that is a `timeActive`, an `or` of only `timeActive`s, or an
// `and` with exactly one member of those two forms gives its windows ("HHmm" texts, read in UTC
// as the rule layer reads times of day); any other condition gives no window, because its other
// members (speed, direction, dwell) are not part of a rule set.
//
// The rule set's fences need UUID identifiers (trigger events carry them), while a page's fence
// ids are free text: each fence id becomes a name-based UUID (`fenceIdFor`, SHA-1, version 5
// layout), the same on every run. The zone's id, name and description go to its actions.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/rules/QLRuleSet.hpp"
#include "zones/Page.hpp"

namespace zanthe {

// One time-of-day window, hours * 100 + minutes at each end; the end before the start spans
// midnight.
struct BundledTimeWindow {
  int start = 0;
  int end = 0;
  bool operator==(const BundledTimeWindow&) const = default;
};

struct BundledRuleSet {
  std::shared_ptr<QLRuleSet> ruleSet;
  // The page's fence id of each rule-set fence id.
  std::map<std::string, std::string> geoFeatureIds;
  // The windows each zone's rules are limited to, by zone id (absent: none).
  std::map<std::string, std::vector<BundledTimeWindow>> timeWindows;

  // Only the fences named in `enabledFences` when given (the page's enablement conditions are
  // the zone manager's to judge).
  static BundledRuleSet fromPage(const Page& page,
                                 const std::optional<std::set<std::string>>& enabledFences = {});
  // Of the fences a zone manager over `page` enables (its zone-state store opened as
  // ZoneManager::create does), as the example host's backend serves it; "cannot open the zone
  // state store: ..." when that store does not open.
  static std::expected<BundledRuleSet, std::string> fromPageAsServed(const Page& page);
  // The windows `condition` limits check-ins to, as described above; empty for none.
  static std::vector<BundledTimeWindow> timeWindowsOf(const ZoneConditionPtr& condition);
  static std::string fenceIdFor(std::string_view geoFeatureId);

  // The page's fence id for a rule-set fence id; the id itself when it is not one of the page's.
  std::string geoFeatureIdOf(const std::string& fenceId) const;
  // Whether a check-in of `zoneId` at `secondsOfDay` (UTC) lies in the zone's windows.
  bool allowsCheckIn(const std::string& zoneId, double secondsOfDay) const;
};

}  // namespace zanthe
