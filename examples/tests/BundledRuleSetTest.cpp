// The rule set the example host serves: every fence of the bundled zones as a rule that survives
// the notation, time windows read from the entry conditions, and stable fence identifiers.
#include <gtest/gtest.h>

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
#include "zones/conditions/CompositeConditions.hpp"
#include "zones/conditions/MotionConditions.hpp"
#include "zones/conditions/TimeConditions.hpp"

namespace zanthe {
namespace {

std::expected<Page, json::DecodingError> bundledPage() {
  std::ifstream in(std::string(ZANTHE_EXAMPLE_DATA_DIR) + "/zones.json");
  std::stringstream text;
  text << in.rdbuf();
  return json::decode<Page>(text.str());
}

ZoneConditionPtr active(const char* start, const char* end) {
  return std::make_shared<TimeActiveCondition>(start, end);
}
ZoneConditionPtr all(std::vector<ZoneConditionPtr> members) {
  return std::make_shared<AndCondition>(std::move(members));
}
ZoneConditionPtr either(std::vector<ZoneConditionPtr> members) {
  return std::make_shared<OrCondition>(std::move(members));
}
ZoneConditionPtr speed() {
  return std::make_shared<SpeedCondition>(0, 8);
}

TEST(BundledRuleSetTest, EntryConditionsGiveTheirTimeWindows) {
  struct Case {
    const char* name;
    ZoneConditionPtr condition;
    std::vector<BundledTimeWindow> windows;
  };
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
    EXPECT_EQ(BundledRuleSet::timeWindowsOf(c.condition), c.windows) << c.name;
  }
}

TEST(BundledRuleSetTest, CheckInsAreAllowedOnlyInsideTheZoneWindows) {
  BundledRuleSet bundled;
  bundled.timeWindows["day"] = {{800, 1900}};
  bundled.timeWindows["night"] = {{2200, 600}};
  struct Case {
    const char* zone;
    double secondsOfDay;
    bool allowed;
  };
  const Case cases[] = {
      {"day", 8 * 3600, true},       {"day", 8 * 3600 - 1, false},
      {"day", 19 * 3600 - 1, true},  {"day", 19 * 3600, false},
      {"night", 23 * 3600, true},    {"night", 5 * 3600 + 59 * 60, true},
      {"night", 6 * 3600, false},    {"night", 12 * 3600, false},
      {"unlimited", 3 * 3600, true}, {"day", 86400 + 9 * 3600, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bundled.allowsCheckIn(c.zone, c.secondsOfDay), c.allowed)
        << c.zone << " at " << c.secondsOfDay;
  }
}

TEST(BundledRuleSetTest, FenceIdentifiersAreStableDistinctUuids) {
  const std::string gate = BundledRuleSet::fenceIdFor("gate-square");
  EXPECT_EQ(gate, BundledRuleSet::fenceIdFor("gate-square"));
  EXPECT_NE(gate, BundledRuleSet::fenceIdFor("gate-square-evening"));
  const auto parsed = Uuid::fromString(gate);
  ASSERT_TRUE(parsed.has_value()) << gate;
  EXPECT_EQ(parsed->toString(), gate);
  EXPECT_EQ(gate[14], '5');  // name-based layout
}

TEST(BundledRuleSetTest, EveryFenceOfThePageIsARuleThatSurvivesTheNotation) {
  const auto decoded = bundledPage();
  ASSERT_TRUE(decoded.has_value());
  const Page& page = *decoded;
  const auto bundled = BundledRuleSet::fromPage(page);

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
  EXPECT_EQ(someFences, (std::vector<std::string>{pageFences.front(), pageFences.back()}));

  // The windowed zones' rules carry their time filter; the others only their fence filter. Every
  // rule checks into its own zone and checks out only where the zone triggers on exit.
  std::set<std::string> windowed;
  std::map<std::string, const Zone*> zoneOfFence;
  for (const auto& zone : page.zones) {
    const bool timed = !BundledRuleSet::timeWindowsOf(zone.triggerOnEntryConditions).empty();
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
    const bool timed = dynamic_cast<const QLCompositeFilter*>(rule->filter().get()) != nullptr;
    EXPECT_EQ(timed, windowed.count(id) == 1) << id;
    const Zone& zone = *zoneOfFence.at(id);
    const auto& actions = rule->actions().items();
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
    withActions += zone.actions.empty() ? 0 : 1;
  }
  EXPECT_GT(withActions, 0) << "the page's zone actions went untested";
}

}  // namespace
}  // namespace zanthe
