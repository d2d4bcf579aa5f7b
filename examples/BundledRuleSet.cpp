/*
 * Turns a zone page into a rule set for the legacy rule layer, plus lookup tables that let callers
 * relate its rules back to the page. fromPageAsServed asks a zone manager which fences are enabled
 * and hands their ids to fromPage, which reads the time and date limits of a zone's entry
 * condition and builds one rule per accepted fence. The same limits go both into the rule filters
 * and into the maps that allowsCheckIn reads, so rangeOf and the date filters must stay in step
 * with allowsCheckIn and holds. Small converters at the top translate points, shapes, clock times
 * and conditions between the two models.
 */
#include "examples/BundledRuleSet.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "core/keychain/HMAC.hpp"
#include "legacy/rules/actions/QLApplicationNotificationAction.hpp"
#include "legacy/rules/actions/QLMessageAction.hpp"
#include "legacy/rules/actions/QLURLAction.hpp"
#include "legacy/rules/actions/QLZoneCheckInOutAction.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/geometry/QLBoundingBox.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLPoint.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"
#include "legacy/rules/objects/QLValues.hpp"
#include "legacy/rules/ranges/QLTemporalRanges.hpp"
#include "legacy/rules/ranges/QLTimeOfDay.hpp"
#include "platform/Uuid.hpp"
#include "zones/ZoneManager.hpp"
#include "zones/conditions/CompositeConditions.hpp"
#include "zones/conditions/TimeConditions.hpp"
#include "zones/conditions/TimeZone.hpp"

namespace zanthe {

namespace {

// QLPoint takes longitude first: latitude 52.5, longitude 13.4 becomes QLPoint(13.4, 52.5). The
// other shape conversions go through here, so the axis order is decided in one place.
QLPoint pointOf(const GeoPoint& point) {
  return QLPoint(point.longitude(), point.latitude());
}

std::vector<QLPoint> verticesOf(std::span<const GeoPoint> points) {
  std::vector<QLPoint> vertices;
  vertices.reserve(points.size());
  for (const auto& point : points) vertices.push_back(pointOf(point));
  return vertices;
}

// std::visit requires the visitor to accept every alternative of the shape variant, so a shape
// added to Geometry needs its own overload here.
std::shared_ptr<const QLGeometry> shapeOf(const Geometry& geometry) {
  struct Visitor {
    std::shared_ptr<const QLGeometry> operator()(const GeoPoint& point) const {
      return std::make_shared<QLPoint>(pointOf(point));
    }
    std::shared_ptr<const QLGeometry> operator()(const GeoLine& line) const {
      return std::make_shared<QLLineString>(verticesOf(line.points()));
    }
    std::shared_ptr<const QLGeometry> operator()(const Polygon& polygon) const {
      return std::make_shared<QLPolygon>(verticesOf(polygon.points()));
    }
    std::shared_ptr<const QLGeometry> operator()(const GeoCircle& circle) const {
      return std::make_shared<QLCircle>(pointOf(circle.centre()), circle.radius());
    }
    std::shared_ptr<const QLGeometry> operator()(const BoundingBox& box) const {
      return std::make_shared<QLBoundingBox>(pointOf(box.northEast()), pointOf(box.southWest()));
    }
  };
  return std::visit(Visitor{}, geometry.shape());
}

// Returns nothing both for another kind of condition and for a start or end text that does not
// parse; callers cannot tell the two apart.
std::optional<BundledTimeWindow> windowOf(const ZoneCondition& condition) {
  const auto* active = dynamic_cast<const TimeActiveCondition*>(&condition);
  if (active == nullptr) return std::nullopt;
  const auto start = TimeActiveCondition::parseHourMinute(active->start);
  const auto end = TimeActiveCondition::parseHourMinute(active->end);
  if (!start || !end) return std::nullopt;
  return BundledTimeWindow{*start, *end};
}

// The windows of a `timeActive` or of an `or` made only of them; nothing for any other form.
std::optional<std::vector<BundledTimeWindow>> windowsOfMember(const ZoneCondition& condition) {
  if (auto window = windowOf(condition)) return std::vector<BundledTimeWindow>{*window};
  const auto* either = dynamic_cast<const OrCondition*>(&condition);
  if (either == nullptr || either->conditions.empty()) return std::nullopt;
  std::vector<BundledTimeWindow> windows;
  // One null, unreadable or differently typed alternative discards the whole list. Keeping just
  // the windows would refuse check-ins that the other alternative of the `or` permits.
  for (const auto& member : either->conditions) {
    auto window = member ? windowOf(*member) : std::nullopt;
    if (!window) return std::nullopt;
    windows.push_back(*window);
  }
  return windows;
}

// Converts an hours * 100 + minutes value to seconds since midnight: 1930 gives 19 * 3600 + 30 *
// 60 = 70200. The upper bound 2400 gives 86400, the end of the day, which rangeOf relies on for a
// window that runs up to midnight.
int secondsOf(int hourMinute) {
  const int clamped = std::clamp(hourMinute, 0, 2400);
  return clamped / 100 * 3600 + clamped % 100 * 60;
}

// The range of times of day a window holds, or nothing when it holds none: from the minute after
// its start to a moment before its end minute begins, so that every whole second the rule layer
// reads is inside exactly when the page's "HHmm" reading is strictly between the two.
std::shared_ptr<QLTimeOfDayRange> rangeOf(const BundledTimeWindow& window) {
  constexpr double kBeforeTheEnd = 0.001;
  const int first = secondsOf(window.start) + 60;
  int last = secondsOf(window.end);
  // A window over midnight ends on the next day. For 2200 to 0600, first is 79260 and last becomes
  // 21600 + 86400 = 108000, so the duration is 28739.999 seconds.
  if (window.start > window.end) last += 86400;
  const double duration = last - first - kBeforeTheEnd;
  // Neighbouring minutes leave nothing strictly between them: 0800 to 0801 has first and last both
  // at 28860, a duration of -0.001, and so no range.
  if (window.start == window.end || !(duration > 0)) return nullptr;
  // The start can reach the next day and is wrapped: for 2359 to 0030, first is 86400, which
  // becomes 0, and the 1799.999 seconds run from midnight.
  return QLTimeOfDayRange::timeOfDayRangeWithStartTime(
      QLTimeOfDay::timeOfDayWithSecondsOfDay(first % 86400), duration);
}

// Nothing means the condition is not a date range at all. A date range with an unreadable end
// still returns a value, with both ends empty, so that the zone stays limited instead of losing
// its limit.
std::optional<BundledDateRange> dateRangeOf(const ZoneCondition& condition) {
  const auto* range = dynamic_cast<const DateRangeCondition*>(&condition);
  if (range == nullptr) return std::nullopt;
  const auto start = DateRangeCondition::parseDate(range->startDate);
  const auto end = DateRangeCondition::parseDate(range->endDate);
  if (!start || !end) return BundledDateRange{};
  return BundledDateRange{start, end};
}

// The missing ends are ruled out before either is dereferenced. After that a reversed range
// accepts any date, and an ordinary one accepts its own two ends.
bool holds(const BundledDateRange& range, Date at) {
  if (!range.start || !range.end) return false;
  return *range.end < *range.start || (*range.start <= at && at <= *range.end);
}

}  // namespace

std::vector<BundledDateRange> BundledRuleSet::dateRangesOf(const ZoneConditionPtr& condition) {
  if (!condition) return {};
  if (auto range = dateRangeOf(*condition)) return {*range};
  std::vector<BundledDateRange> ranges;
  // Only direct members of the `and` are looked at; date ranges nested deeper, or inside an `or`,
  // add no limit. Several ranges may be collected, unlike windows, because each later gets a
  // filter of its own.
  if (const auto* all = dynamic_cast<const AndCondition*>(condition.get())) {
    for (const auto& member : all->conditions) {
      if (auto range = member ? dateRangeOf(*member) : std::nullopt) ranges.push_back(*range);
    }
  }
  return ranges;
}

std::vector<BundledTimeWindow> BundledRuleSet::timeWindowsOf(const ZoneConditionPtr& condition) {
  if (!condition) return {};
  if (auto windows = windowsOfMember(*condition)) return *windows;
  const auto* all = dynamic_cast<const AndCondition*>(condition.get());
  if (all == nullptr) return {};
  std::optional<std::vector<BundledTimeWindow>> found;
  for (const auto& member : all->conditions) {
    if (!member) continue;
    if (auto windows = windowsOfMember(*member)) {
      if (found) return {};  // two windowed members: their intersection is not one window list
      found = std::move(windows);
    }
  }
  return found.value_or(std::vector<BundledTimeWindow>{});
}

// The mapping must stay deterministic, since the id is recomputed rather than stored; changing the
// prefix changes all fence ids.
std::string BundledRuleSet::fenceIdFor(std::string_view geoFeatureId) {
  // Name-based: SHA-1 of a fixed prefix and the id, with the version and variant bits set.
  const std::string digest =
      HMAC::hash("zanthe-example-fence:" + std::string(geoFeatureId), HMACAlgo::SHA1);
  Uuid::Bytes bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Two hex digits of the digest make one byte, so the UUID uses the leading part of the digest
    // and drops the rest.
    bytes[i] = static_cast<std::uint8_t>(std::stoi(digest.substr(2 * i, 2), nullptr, 16));
  }
  // The masks keep the hash bits around the version and variant: 0xa7 in byte 6 becomes 0x57, and
  // 0xe4 in byte 8 becomes 0xa4.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x50);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  return Uuid(bytes).toString();
}

std::expected<BundledRuleSet, std::string> BundledRuleSet::fromPageAsServed(
    const Page& page, const std::set<std::string>& quietZoneNames) {
  auto zones = ZoneManager::create();
  if (!zones) {
    return std::unexpected("cannot open the zone state store: " +
                           zones.error().localizedDescription);
  }
  (*zones)->setZones(page.zones);
  std::set<std::string> enabled;
  for (const auto& fence : (*zones)->enabledFences()) enabled.insert(fence.geoFeatureId());
  // The set is passed even when it is empty. fromPage then leaves out all fences, whereas an
  // absent set would let them all in.
  return fromPage(page, enabled, quietZoneNames);
}

BundledRuleSet BundledRuleSet::fromPage(const Page& page,
                                        const std::optional<std::set<std::string>>& enabledFences,
                                        const std::set<std::string>& quietZoneNames) {
  BundledRuleSet bundled;
  QLRuleSet::Rules rules;
  for (const auto& zone : page.zones) {
    const std::string zoneId = zone.zoneId.toString();
    const auto windows = timeWindowsOf(zone.triggerOnEntryConditions);
    // An empty list must not be stored: allowsCheckIn would find the entry, match no window and
    // refuse every check-in. Callers also take a missing entry to mean that the zone has no time
    // limit.
    if (!windows.empty()) bundled.timeWindows[zoneId] = windows;
    const auto dates = dateRangesOf(zone.triggerOnEntryConditions);
    if (!dates.empty()) bundled.dateRanges[zoneId] = dates;
    // One pair of actions per zone, shared by the rules of its fences.
    auto checkIn = std::make_shared<QLZoneCheckInOutAction>("checkin-" + zoneId);
    checkIn->setZoneId(zoneId);
    checkIn->setZoneName(zone.name);
    checkIn->setCheckOut(zone.triggerOnExit);
    // Quiet zones are matched by name, not id, so zones that share a name are silenced together.
    checkIn->setNotifyApplication(!quietZoneNames.contains(zone.name));
    auto notify = std::make_shared<QLApplicationNotificationAction>("notify-" + zoneId);
    for (const auto& [key, value] : zone.customData) {
      notify->customData()->set(key, std::make_shared<QLString>(value));
    }
    QLArray::Items actions{checkIn, notify};
    for (std::size_t i = 0; i < zone.actions.size(); ++i) {
      // The position in the zone's list keeps the action ids distinct: for zone Z, a message
      // followed by a URL gives message-Z-0 and url-Z-1.
      const std::string id = zoneId + "-" + std::to_string(i);
      if (const auto* shown = std::get_if<MessageZoneAction>(&zone.actions[i])) {
        auto message = std::make_shared<QLMessageAction>("message-" + id);
        message->setTitle(shown->title);
        message->setMessage(shown->message);
        actions.push_back(std::move(message));
      } else if (const auto* opened = std::get_if<UrlZoneAction>(&zone.actions[i])) {
        auto url = std::make_shared<QLURLAction>("url-" + id);
        url->setUrl(opened->url);
        actions.push_back(std::move(url));
      }
    }
    for (const auto& feature : zone.geofeatures) {
      if (feature.type() != GeoFeatureType::fence) continue;
      if (enabledFences && enabledFences->count(feature.geoFeatureId()) == 0) continue;
      const auto* fence = feature.fence();
      const std::string id = fenceIdFor(feature.geoFeatureId());
      // Recorded only after both skips above, because callers use this map's size and values as
      // the fences that are really in the rule set.
      bundled.geoFeatureIds[id] = feature.geoFeatureId();
      auto ruleFence = std::make_shared<QLRuleFence>(
          id, feature.name(),
          fence != nullptr && fence->accuracy() == Fence::FenceAccuracy::high
              ? QLFence::kHighAccuracy
              : 0,
          shapeOf(feature.geometry()));
      std::vector<QLFilterPtr> filters{std::make_shared<QLFenceFilter>(std::move(ruleFence))};
      // The windows are alternatives, so they share one range set in a single filter. The date
      // ranges below must all hold, so they become separate filters.
      if (!windows.empty()) {
        std::vector<QLRangePtr> ranges;
        for (const auto& window : windows) {
          if (auto range = rangeOf(window)) ranges.push_back(std::move(range));
        }
        // No range at all never holds, as the windows it stands for.
        filters.push_back(std::make_shared<QLTimeOfDayRangeFilter>(QLRangeSet(std::move(ranges))));
      }
      for (const auto& range : dates) {
        if (range.start && range.end && *range.end < *range.start) continue;  // holds always
        // The span stays empty for a range whose text did not read, which gives a filter that
        // never matches, in agreement with holds.
        std::vector<QLRangePtr> span;
        if (range.start && range.end) {
          span.push_back(QLDateRange::dateRangeWithStartDate(*range.start, *range.end));
        }
        filters.push_back(std::make_shared<QLDateRangeFilter>(QLRangeSet(std::move(span))));
      }
      // A zone without limits keeps its bare fence filter; the composite is built only when there
      // is something to combine.
      QLFilterPtr filter = filters.size() == 1
                               ? filters.front()
                               : std::make_shared<QLCompositeFilter>(std::move(filters));
      auto rule = QLRule::ruleWithFilter(std::move(filter), actions);
      rule->setName(zone.name + " / " + feature.name());
      rules.push_back(std::move(rule));
    }
  }
  bundled.ruleSet = QLRuleSet::ruleSetWithRules(std::move(rules));
  // Only a circular page geometry sets a valid area; with any other shape the rule set is left
  // without one.
  if (const auto* area = page.geometry.getIf<GeoCircle>()) {
    bundled.ruleSet->setValidArea(
        std::make_shared<QLCircle>(pointOf(area->centre()), area->radius()));
  }
  return bundled;
}

std::string BundledRuleSet::geoFeatureIdOf(const std::string& fenceId) const {
  const auto found = geoFeatureIds.find(fenceId);
  return found != geoFeatureIds.end() ? found->second : fenceId;
}

// All date ranges must hold, but one matching window is enough. A zone id found in neither map is
// allowed.
bool BundledRuleSet::allowsCheckIn(const std::string& zoneId, Date at) const {
  if (const auto found = dateRanges.find(zoneId); found != dateRanges.end()) {
    for (const auto& range : found->second) {
      if (!holds(range, at)) return false;
    }
  }
  const auto found = timeWindows.find(zoneId);
  if (found == timeWindows.end()) return true;
  const int now = TimeZone::current().hourMinute(at);
  for (const auto& window : found->second) {
    // Both ends are exclusive: 0800 to 1900 accepts 801 and 1859 but not 800 or 1900. With the
    // start after the end, 2200 to 0600 accepts 2330 and 559. Equal ends satisfy neither branch,
    // just as rangeOf returns no range for them.
    if (window.start < window.end
            ? (window.start < now && now < window.end)
            : (window.start > window.end && (window.start < now || now < window.end))) {
      return true;
    }
  }
  return false;
}

}  // namespace zanthe
