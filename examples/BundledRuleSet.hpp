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
// action for each of the zone's own actions, in the page's order. The check-in/out action tells
// the host application of each check-in and check-out, except for the zones named as quiet
// (`notifyApplication` off: the events still go to the event API).
// Beacons are left out (the example track carries no sightings).
//
// Time windows: an entry condition that is a `timeActive`, an `or` of only `timeActive`s, or an
// `and` with exactly one member of those two forms gives its windows ("HHmm" texts); any other
// condition gives no window, because its other members (speed, direction, dwell) are not part of
// a rule set. A window keeps the page's meaning: it holds strictly after its start minute and
// strictly before its end minute on the device's wall clock (0800 to 1900: from 08:01:00 to
// 18:59:59 local time), and one whose end is before its start spans midnight, as the zone
// manager reads it.
//
// Date ranges: an entry condition that is a `dateRange`, or an `and` with `dateRange` members,
// limits the zone's rules to those ranges (both ends included) as well; a range whose end is
// before its start holds always, and one whose text does not read never.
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
#include "platform/Date.hpp"
#include "zones/Page.hpp"

namespace zanthe {

// One time-of-day window, hours * 100 + minutes at each end; the end before the start spans
// midnight.
struct BundledTimeWindow {
  int start = 0;
  int end = 0;
  bool operator==(const BundledTimeWindow&) const = default;
};

// One date range, both ends included; no ends when a text does not read (the range never holds).
struct BundledDateRange {
  std::optional<Date> start;
  std::optional<Date> end;
  bool operator==(const BundledDateRange&) const = default;
};

struct BundledRuleSet {
  std::shared_ptr<QLRuleSet> ruleSet;
  // The page's fence id of each rule-set fence id.
  std::map<std::string, std::string> geoFeatureIds;
  // The windows each zone's rules are limited to, by zone id (absent: none).
  std::map<std::string, std::vector<BundledTimeWindow>> timeWindows;
  // The date ranges each zone's rules are limited to, all of which must hold, by zone id.
  std::map<std::string, std::vector<BundledDateRange>> dateRanges;

  // Only the fences named in `enabledFences` when given (the page's enablement conditions are
  // the zone manager's to judge).
  static BundledRuleSet fromPage(const Page& page,
                                 const std::optional<std::set<std::string>>& enabledFences = {},
                                 const std::set<std::string>& quietZoneNames = {});
  // Of the fences a zone manager over `page` enables (its zone-state store opened as
  // ZoneManager::create does), as the example host's backend serves it; "cannot open the zone
  // state store: ..." when that store does not open.
  static std::expected<BundledRuleSet, std::string> fromPageAsServed(
      const Page& page, const std::set<std::string>& quietZoneNames = {});
  // The windows `condition` limits check-ins to, as described above; empty for none.
  static std::vector<BundledTimeWindow> timeWindowsOf(const ZoneConditionPtr& condition);
  // The date ranges `condition` limits check-ins to, as described above; empty for none.
  static std::vector<BundledDateRange> dateRangesOf(const ZoneConditionPtr& condition);
  static std::string fenceIdFor(std::string_view geoFeatureId);

  // The page's fence id for a rule-set fence id; the id itself when it is not one of the page's.
  std::string geoFeatureIdOf(const std::string& fenceId) const;
  // Whether a check-in of `zoneId` at `at` lies in the zone's windows (on the device's wall
  // clock) and date ranges.
  bool allowsCheckIn(const std::string& zoneId, Date at) const;
};

}  // namespace zanthe
