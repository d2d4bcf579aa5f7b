// The rule set the example host serves: every fence of the bundled zones as a rule that survives
// the notation, time windows read from the entry conditions, and stable fence identifiers.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "examples/BundledRuleSet.hpp"
#include "legacy/rules/actions/QLApplicationNotificationAction.hpp"
#include "legacy/rules/actions/QLMessageAction.hpp"
#include "legacy/rules/actions/QLURLAction.hpp"
#include "legacy/rules/actions/QLZoneCheckInOutAction.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/provider/QLNotationRuleSetSerializer.hpp"
#include "platform/Json.hpp"
#include "platform/Uuid.hpp"
#include "testing/ScopedTimeZone.hpp"
#include "zones/conditions/CompositeConditions.hpp"
#include "zones/conditions/MotionConditions.hpp"
#include "zones/conditions/TimeConditions.hpp"

namespace zanthe {
namespace {

// Loads the zone page the example host ships with. The stream's state is not checked here, so
// callers look at the result before they use the page.
std::expected<Page, json::DecodingError> bundledPage() {
  std::ifstream in(std::string(ZANTHE_EXAMPLE_DATA_DIR) + "/zones.json");
  std::stringstream text;
  text << in.rdbuf();
  return json::decode<Page>(text.str());
}

// An unreadable text makes `value()` throw, so a mistyped instant in a table ends its test instead
// of being compared as some other time.
Date utc(const char* text) {
  return Date::fromUtcText(text).value();
}

// Texts are hours and minutes, "0800" for eight o'clock. An end before the start, as in "2200" to
// "0600", is a window over midnight. Nothing is checked here, which lets the tables pass "eight"
// too.
ZoneConditionPtr active(const char* start, const char* end) {
  return std::make_shared<TimeActiveCondition>(start, end);
}
ZoneConditionPtr all(std::vector<ZoneConditionPtr> members) {
  return std::make_shared<AndCondition>(std::move(members));
}
ZoneConditionPtr either(std::vector<ZoneConditionPtr> members) {
  return std::make_shared<OrCondition>(std::move(members));
}
// A condition that contributes no time window of its own; the tables pair it with windows to show
// when those still count.
ZoneConditionPtr speed() {
  return std::make_shared<SpeedCondition>(0, 8);
}

// Pins how windows come out of a condition tree. An `and` passes on the windows of its one
// windowed member, since the other members only narrow the check-in further. An `or` passes on
// windows only when each branch has some. Where the windows cannot be told, the list is empty.
TEST(BundledRuleSetTest, EntryConditionsGiveTheirTimeWindows) {
  struct Case {
    const char* name;
    ZoneConditionPtr condition;
    std::vector<BundledTimeWindow> windows;
  };
  // A window holds hour times 100 plus minute: "0800" to "1900" becomes {800, 1900}, and "0600"
  // becomes 600. Two windows under one `and` would need their overlap, here 1000 to 1200; the
  // expected answer is no window, not the overlap.
  const Case cases[] = {
      {"none", nullptr, {}},
      {"one window", active("0800", "1900"), {{800, 1900}}},
      {"over midnight", active("2200", "0600"), {{2200, 600}}},
      {"windows in an or",
       either({active("0800", "1900"), active("2200", "0600")}),
       {{800, 1900}, {2200, 600}}},
      {"a window beside a speed", all({active("0800", "1900"), speed()}), {{800, 1900}}},
      {"an or of windows beside a speed",
       all({either({active("0800", "1900"), active("2200", "0600")}), speed()}),
       {{800, 1900}, {2200, 600}}},
      // A speed alone may let a check-in through at any time: no window.
      {"a window or a speed", either({active("0800", "1900"), speed()}), {}},
      {"two windowed members", all({active("0800", "1900"), active("1000", "1200")}), {}},
      {"unreadable text", active("eight", "1900"), {}},
      {"empty and", all({}), {}},
      {"never", std::make_shared<NeverCondition>(), {}},
  };
  for (const auto& c : cases) {
    // Vectors compare element by element, so the windows must also come in the order of the
    // members.
    EXPECT_EQ(BundledRuleSet::timeWindowsOf(c.condition), c.windows) << c.name;
  }
}

TEST(BundledRuleSetTest, EntryConditionsGiveTheirDateRanges) {
  const auto dates = [](const char* start, const char* end) -> ZoneConditionPtr {
    return std::make_shared<DateRangeCondition>(start, end);
  };
  // The same instants as the first range below, with its offset taken off: 08:00+02:00 is 06:00Z
  // and 18:00+02:00 is 16:00Z.
  const BundledDateRange term{utc("2025-09-01T06:00:00Z"), utc("2026-07-31T16:00:00Z")};
  struct Case {
    const char* name;
    ZoneConditionPtr condition;
    std::vector<BundledDateRange> ranges;
  };
  // An empty list and a list of one default range mean opposite things. Empty is no limit; the
  // default range, expected for an unreadable date, stands for a limit that lets no check-in
  // through, as the "unreadable" zone of the next test shows.
  const Case cases[] = {
      {"none", nullptr, {}},
      {"a range", dates("2025-09-01T08:00:00+02:00", "2026-07-31T18:00:00+02:00"), {term}},
      {"a range beside a window",
       all({active("0800", "1900"), dates("2025-09-01T08:00:00+02:00", "2026-07-31T18:00:00Z")}),
       {{term.start, utc("2026-07-31T18:00:00Z")}}},
      {"unreadable", dates("autumn", "2026-07-31T18:00:00Z"), {{}}},
      // Either may hold: the range is no limit then.
      {"a range or a window",
       either({active("0800", "1900"), dates("2025-09-01T08:00:00+02:00", "2026-07-31T18:00:00Z")}),
       {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BundledRuleSet::dateRangesOf(c.condition), c.ranges) << c.name;
  }
}

// The page's meaning: windows strictly inside their minutes on the device's wall clock, and
// date ranges with both ends.
TEST(BundledRuleSetTest, CheckInsAreAllowedOnlyInsideTheZoneWindowsAndDates) {
  // Filled by hand, keyed by zone, so the cases do not depend on the bundled page. "unlimited"
  // gets no entry on purpose: a zone without windows or ranges allows a check-in at any time.
  BundledRuleSet bundled;
  bundled.timeWindows["day"] = {{800, 1900}};
  bundled.timeWindows["night"] = {{2200, 600}};
  bundled.dateRanges["dated"] = {{utc("2025-09-01T06:00:00Z"), utc("2026-07-31T16:00:00Z")}};
  bundled.dateRanges["unreadable"] = {{}};
  struct Case {
    const char* tz;
    const char* zone;
    const char* at;
    bool allowed;
  };
  // Windows compare whole minutes and leave out both ends: 08:00:59 is still minute 800 and
  // refused, 08:01:00 is 801 and allowed, 18:59:59 is 1859 and allowed. Date ranges compare
  // instants and keep their ends, so 16:00:00 passes and 16:00:01 does not.
  const Case cases[] = {
      {"UTC", "day", "2026-06-01T08:00:59Z", false},
      {"UTC", "day", "2026-06-01T08:01:00Z", true},
      {"UTC", "day", "2026-06-01T18:59:59Z", true},
      {"UTC", "day", "2026-06-01T19:00:00Z", false},
      {"UTC", "night", "2026-06-01T22:00:30Z", false},
      {"UTC", "night", "2026-06-01T23:00:00Z", true},
      {"UTC", "night", "2026-06-01T05:59:00Z", true},
      {"UTC", "night", "2026-06-01T06:00:00Z", false},
      {"UTC", "unlimited", "2026-06-01T03:00:00Z", true},
      {"Europe/Berlin", "day", "2026-06-01T06:01:00Z", true},   // 08:01 CEST
      {"Europe/Berlin", "day", "2026-06-01T17:00:00Z", false},  // 19:00 CEST
      {"Asia/Kolkata", "day", "2026-06-01T02:31:00Z", true},    // 08:01 IST
      {"Asia/Kolkata", "day", "2026-06-01T13:29:00Z", true},    // 18:59 IST
      {"UTC", "dated", "2025-09-01T05:59:59Z", false},
      {"UTC", "dated", "2025-09-01T06:00:00Z", true},
      {"UTC", "dated", "2026-07-31T16:00:00Z", true},
      {"UTC", "dated", "2026-07-31T16:00:01Z", false},
      {"UTC", "unreadable", "2026-06-01T12:00:00Z", false},
  };
  for (const auto& c : cases) {
    // Must be in place before `allowsCheckIn` reads the wall clock; it lasts for one turn of the
    // loop, so each case is judged in its own time zone.
    const ScopedTimeZone zone(c.tz);
    EXPECT_EQ(bundled.allowsCheckIn(c.zone, utc(c.at)), c.allowed)
        << c.zone << " at " << c.at << " in " << c.tz;
  }
}

// What the rule layer's temporal filters of each rule say is what the page says of its zone.
TEST(BundledRuleSetTest, RulesHoldTheirZonesWindowsAndDates) {
  // Two evaluations of the same limits are held against each other: the temporal filters inside
  // each rule, and `allowsCheckIn` on the zone the rule's fence belongs to.
  const auto page = bundledPage();
  ASSERT_TRUE(page.has_value());
  const auto bundled = BundledRuleSet::fromPage(*page);
  // Without a date range on the page, the date filters would go through this test unexercised.
  EXPECT_FALSE(bundled.dateRanges.empty());
  // A rule names its fence by a generated identifier, so the way back to the zone takes two steps:
  // `geoFeatureIdOf` gives the page's identifier, and this map gives the zone.
  std::map<std::string, std::string> zoneOfFence;
  for (const auto& zone : page->zones) {
    for (const auto& feature : zone.geofeatures) {
      zoneOfFence[feature.geoFeatureId()] = zone.zoneId.toString();
    }
  }
  // Most of these sit at or next to a window's edge, and the last two move the date instead.
  // Berlin is two hours ahead on all of them, so 06:00:00Z is tested there as 08:00:00.
  const char* instants[] = {"2026-06-01T08:00:30Z", "2026-06-01T08:01:00Z", "2026-06-01T18:59:59Z",
                            "2026-06-01T19:00:00Z", "2026-06-01T22:01:00Z", "2026-06-01T05:59:59Z",
                            "2026-06-01T06:00:00Z", "2026-09-01T12:00:00Z", "2025-08-01T12:00:00Z"};
  for (const char* tz : {"UTC", "Europe/Berlin"}) {
    const ScopedTimeZone zone(tz);
    for (const auto& rule : bundled.ruleSet->rules()) {
      const auto fences = rule->filter()->fences();
      ASSERT_EQ(fences.size(), 1u);
      // `at` throws for a fence the page does not know, where `[]` would quietly add an empty
      // zone.
      const std::string zoneId =
          zoneOfFence.at(bundled.geoFeatureIdOf(fences.front()->ID().value_or("")));
      for (const char* at : instants) {
        // Starts true so that a rule without temporal filters holds at any time, matching a zone
        // without limits.
        bool holds = true;
        rule->filter()->enumerateFiltersUsingBlock([&](const QLFilter& filter, bool&) {
          const auto* temporal = dynamic_cast<const QLRangeSetFilter*>(&filter);
          // Only past this check is `temporal` dereferenced, which relies on both filter types
          // being range set filters. Other filters, such as the fence filter, have no say about
          // time.
          if (dynamic_cast<const QLTimeOfDayRangeFilter*>(&filter) == nullptr &&
              dynamic_cast<const QLDateRangeFilter*>(&filter) == nullptr) {
            return;
          }
          // Filters combine with "and", the ranges within one filter with "or": at 22:01 the
          // windows {800, 1900} and {2200, 600} hold through the second alone. A filter without
          // ranges never holds.
          holds = holds && std::ranges::any_of(temporal->ranges(), [&](const QLRangePtr& r) {
                    const auto* range = dynamic_cast<const QLPTemporalRange*>(r.get());
                    return range != nullptr && range->containsDate(utc(at));
                  });
        });
        EXPECT_EQ(holds, bundled.allowsCheckIn(zoneId, utc(at)))
            << zoneId << " at " << at << " in " << tz;
      }
    }
  }
}

TEST(BundledRuleSetTest, FenceIdentifiersAreStableDistinctUuids) {
  const std::string gate = BundledRuleSet::fenceIdFor("gate-square");
  EXPECT_EQ(gate, BundledRuleSet::fenceIdFor("gate-square"));
  EXPECT_NE(gate, BundledRuleSet::fenceIdFor("gate-square-evening"));
  const auto parsed = Uuid::fromString(gate);
  ASSERT_TRUE(parsed.has_value()) << gate;
  // The round trip pins the spelling as well as the value: `fenceIdFor` must return the very text
  // that `Uuid` writes.
  EXPECT_EQ(parsed->toString(), gate);
  // Eight digits, a dash, four digits and a dash take indexes 0 to 13, so index 14 is the version
  // digit.
  EXPECT_EQ(gate[14], '5');  // name-based layout
}

TEST(BundledRuleSetTest, EveryFenceOfThePageIsARuleThatSurvivesTheNotation) {
  const auto decoded = bundledPage();
  ASSERT_TRUE(decoded.has_value());
  const Page& page = *decoded;
  const auto bundled = BundledRuleSet::fromPage(page);

  // Beacons are left out, and the page's order is kept because the rules are compared in order
  // below.
  std::vector<std::string> pageFences;
  for (const auto& zone : page.zones) {
    for (const auto& feature : zone.geofeatures) {
      if (feature.type() == GeoFeatureType::fence) pageFences.push_back(feature.geoFeatureId());
    }
  }
  ASSERT_FALSE(pageFences.empty());

  const auto text = QLNotationRuleSetSerializer().encode(*bundled.ruleSet);
  ASSERT_TRUE(text.has_value()) << text.error().localizedDescription;
  const auto copy = QLNotationRuleSetSerializer().decode(*text);
  ASSERT_TRUE(copy.has_value()) << copy.error().localizedDescription;
  ASSERT_TRUE((*copy)->valid());
  // The decoded copy carries only generated identifiers; the mapping back to the page's lives in
  // `bundled`, so that is the one asked.
  std::vector<std::string> ruleFences;
  for (const auto& fence : (*copy)->fences()) {
    ruleFences.push_back(bundled.geoFeatureIdOf(fence->ID().value_or("")));
  }
  EXPECT_EQ(ruleFences, pageFences);
  EXPECT_NE((*copy)->validArea(), nullptr);

  // Fences left out of the enabled ones get no rule.
  const auto some = BundledRuleSet::fromPage(
      page, std::set<std::string>{pageFences.front(), pageFences.back(), "no-such-fence"});
  std::vector<std::string> someFences;
  for (const auto& fence : some.ruleSet->fences()) {
    someFences.push_back(some.geoFeatureIdOf(fence->ID().value_or("")));
  }
  // The result follows the page's order, not the sorted order of the set, and the unknown name
  // adds nothing. Two entries are expected, so the page needs at least two fences.
  EXPECT_EQ(someFences, (std::vector<std::string>{pageFences.front(), pageFences.back()}));

  // The windowed zones' rules carry their time filter; the others only their fence filter. Every
  // rule checks into its own zone and checks out only where the zone triggers on exit.
  std::set<std::string> windowed;
  // The pointers refer into `page`, which stays unchanged and outlives the map.
  std::map<std::string, const Zone*> zoneOfFence;
  for (const auto& zone : page.zones) {
    // Goes by the limits that can be read, not by the presence of a condition: a window or a speed
    // yields neither list and counts as untimed.
    const bool timed = !BundledRuleSet::timeWindowsOf(zone.triggerOnEntryConditions).empty() ||
                       !BundledRuleSet::dateRangesOf(zone.triggerOnEntryConditions).empty();
    for (const auto& feature : zone.geofeatures) {
      if (timed) windowed.insert(feature.geoFeatureId());
      zoneOfFence[feature.geoFeatureId()] = &zone;
    }
  }
  EXPECT_FALSE(windowed.empty());
  int withActions = 0;
  for (const auto& rule : (*copy)->rules()) {
    const auto fences = rule->filter()->fences();
    ASSERT_EQ(fences.size(), 1u);
    const std::string id = bundled.geoFeatureIdOf(fences.front()->ID().value_or(""));
    // The filter's root type tells the two kinds apart: a limited rule wraps its filters in a
    // composite, an unlimited one has none.
    const bool timed = dynamic_cast<const QLCompositeFilter*>(rule->filter().get()) != nullptr;
    EXPECT_EQ(timed, windowed.count(id) == 1) << id;
    const Zone& zone = *zoneOfFence.at(id);
    const auto& actions = rule->actions().items();
    // Check-in first, notification second, then the zone's own: a zone with three actions gives
    // five items. Stopping here on a mismatch keeps the indexing below within bounds.
    ASSERT_EQ(actions.size(), 2u + zone.actions.size()) << id;
    const auto checkIn =
        std::dynamic_pointer_cast<const QLZoneCheckInOutAction>(rule->actions().items()[0]);
    const auto notify = std::dynamic_pointer_cast<const QLApplicationNotificationAction>(
        rule->actions().items()[1]);
    ASSERT_NE(checkIn, nullptr) << id;
    ASSERT_NE(notify, nullptr) << id;
    EXPECT_EQ(checkIn->zoneId(), zone.zoneId.toString()) << id;
    EXPECT_EQ(checkIn->zoneName(), zone.name) << id;
    EXPECT_EQ(checkIn->checkOut(), zone.triggerOnExit) << id;
    EXPECT_TRUE(checkIn->notifyApplication()) << id;
    EXPECT_EQ(notify->customDataValues().size(), zone.customData.size()) << id;
    // The zone's own actions follow, in the page's order, read back as they were written.
    for (std::size_t i = 0; i < zone.actions.size(); ++i) {
      const auto& shown = actions[2 + i];
      if (const auto* message = std::get_if<MessageZoneAction>(&zone.actions[i])) {
        const auto action = std::dynamic_pointer_cast<const QLMessageAction>(shown);
        ASSERT_NE(action, nullptr) << id << " action " << i;
        EXPECT_EQ(action->title(), message->title) << id;
        EXPECT_EQ(action->message(), message->message) << id;
      } else {
        const auto action = std::dynamic_pointer_cast<const QLURLAction>(shown);
        ASSERT_NE(action, nullptr) << id << " action " << i;
        EXPECT_EQ(action->url(), std::get<UrlZoneAction>(zone.actions[i]).url) << id;
      }
    }
    // Counts rules whose zone has actions, so that the check after the loop fails if the
    // comparison above never ran.
    withActions += zone.actions.empty() ? 0 : 1;
  }
  EXPECT_GT(withActions, 0) << "the page's zone actions went untested";
}

}  // namespace
}  // namespace zanthe
