/*
 * Builds the table through which the rule model is written as an object graph and read back: each
 * class gets a name, a base, a way to make a blank instance, and a getter and setter per property.
 * Reading thus starts from a placeholder object and fills it one property at a time, so the
 * setters must cope with half-filled objects. Shapes are rebuilt through their constructors, while
 * the other model classes mostly have their fields written directly or through their own setters.
 * The finished table is made once per process and shared by all callers.
 */
#include "legacy/rules/QLRuleModelNotation.hpp"

#include <string>
#include <vector>

#include "legacy/rules/QLAction.hpp"
#include "legacy/rules/QLBeacon.hpp"
#include "legacy/rules/QLRule.hpp"
#include "legacy/rules/QLRuleFence.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/actions/QLApplicationNotificationAction.hpp"
#include "legacy/rules/actions/QLMessageAction.hpp"
#include "legacy/rules/actions/QLURLAction.hpp"
#include "legacy/rules/actions/QLZoneCheckInOutAction.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/geometry/QLBoundingBox.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLPoint.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"
#include "legacy/rules/provider/QLConfigurationObject.hpp"
#include "legacy/rules/ranges/QLRangeSet.hpp"

namespace zanthe {

namespace {

using PointPtr = std::shared_ptr<QLPoint>;
using Points = std::vector<PointPtr>;

// A string_view does not convert to std::string implicitly, so the class-name constants are copied
// into one here.
std::string text(const std::string_view name) {
  return std::string(name);
}

// Each vertex is copied into a point object of its own, so changing a returned point leaves the
// shape as it was.
Points pointsOf(const std::vector<QLPoint>& points) {
  Points result;
  for (const QLPoint& p : points) result.push_back(std::make_shared<QLPoint>(p));
  return result;
}

// False when a vertex is missing.
bool pointsFrom(const Points& points, std::vector<QLPoint>& out) {
  // Cleared first, so old content never mixes with the new. On failure the vertices before the gap
  // remain: {A, null, B} returns false with only A in the output, which the caller must then
  // discard.
  out.clear();
  for (const PointPtr& p : points) {
    if (p == nullptr) return false;
    out.push_back(*p);
  }
  return true;
}

// Only the pointer's constness is dropped; the result shares ownership of the same shape. The
// getters need it to hand out the pointer type that their setters take. Since nothing is copied,
// whoever receives the shape must still treat it as read-only.
std::shared_ptr<QLGeometry> mutableShape(const std::shared_ptr<const QLGeometry>& shape) {
  return std::const_pointer_cast<QLGeometry>(shape);
}

// A null list becomes a new empty one, because accessors such as QLRule::actions() and
// QLRuleSet::setupActions() dereference their list without a check.
std::shared_ptr<QLArray> orEmpty(std::shared_ptr<QLArray> list) {
  return list != nullptr ? std::move(list) : std::make_shared<QLArray>();
}

// Each base is registered ahead of the classes that name it as their second type argument. A new
// shape needs an entry here, and if it derives from QLPolygonal, a branch in the vertices setter
// too.
void registerShapes(QLTypeRegistry::Builder& b) {
  b.addAbstractClass<QLGeometry>("QLGeometry");
  b.addClass<QLPoint, QLGeometry>("QLPoint")
      .property("latitude", &QLPoint::latitude, &QLPoint::setLatitude)
      .property("longitude", &QLPoint::longitude, &QLPoint::setLongitude);
  // Begins as a circle of radius 0 around a default point. Each setter passes the new part and the
  // circle's present other part to the constructor, so center and radius may arrive in either
  // order: radius 80 first builds (default point, 80), and the center then builds (center, 80).
  b.addClass<QLCircle, QLGeometry>("QLCircle",
                                   [] { return std::make_shared<QLCircle>(QLPoint(), 0.0); })
      .property(
          "center", [](const QLCircle& c) { return std::make_shared<QLPoint>(c.center()); },
          [](QLCircle& c, PointPtr center) {
            // A missing center is refused before anything is assigned, so the circle keeps the one
            // it had.
            if (center == nullptr) return false;
            c = QLCircle(*center, c.radius());
            return true;
          })
      .property("radius", &QLCircle::radius,
                [](QLCircle& c, double radius) { c = QLCircle(c.center(), radius); });
  // As with the circle, a setter replaces one corner and keeps the other. Until both have been
  // set, the box pairs a corner that was read with one from the blank box, so its extent means
  // nothing in between.
  b.addClass<QLBoundingBox, QLGeometry>("QLBoundingBox")
      .property(
          "northEast",
          [](const QLBoundingBox& box) { return std::make_shared<QLPoint>(box.northEast()); },
          [](QLBoundingBox& box, PointPtr corner) {
            if (corner == nullptr) return false;
            box = QLBoundingBox(*corner, box.southWest());
            return true;
          })
      .property(
          "southWest",
          [](const QLBoundingBox& box) { return std::make_shared<QLPoint>(box.southWest()); },
          [](QLBoundingBox& box, PointPtr corner) {
            if (corner == nullptr) return false;
            box = QLBoundingBox(box.northEast(), *corner);
            return true;
          });
  // The vertices are registered once on the common base and serve polygons and line strings alike.
  // The setter therefore receives only a QLPolygonal and has to find the concrete type before it
  // can rebuild the shape.
  b.addAbstractClass<QLPolygonal, QLGeometry>("QLPolygonal")
      .property(
          "vertices", [](const QLPolygonal& shape) { return pointsOf(shape.vertices()); },
          [](QLPolygonal& shape, Points points) {
            // The points are gathered in a local list first, so a missing vertex ends the setter
            // before the shape is touched.
            std::vector<QLPoint> vertices;
            if (!pointsFrom(points, vertices)) return false;
            // Assigning a newly constructed object, rather than replacing the vertices alone,
            // makes everything the constructor derives from them match the new list.
            if (auto* polygon = dynamic_cast<QLPolygon*>(&shape)) {
              *polygon = QLPolygon(std::move(vertices));
            } else if (auto* line = dynamic_cast<QLLineString*>(&shape)) {
              *line = QLLineString(std::move(vertices));
            } else {
              // A polygonal shape of another kind is refused and left unchanged, since there is no
              // constructor here to rebuild it with.
              return false;
            }
            return true;
          });
  b.addClass<QLPolygon, QLPolygonal>("QLPolygon");
  b.addClass<QLLineString, QLPolygonal>("QLLineString");
}

}  // namespace

// Many lambdas below use private fields. They may do so because they are written inside a member
// of the struct that the model classes declare as a friend; moved to a free function such as
// registerShapes, they would no longer compile.
void QLRuleModelNotation::registerClasses(QLTypeRegistry::Builder& b) {
  registerShapes(b);

  // The trigger location is not registered, so it is never written, and a fence that is read
  // starts without one. It is a result of queries at run time, not part of the fence's definition.
  b.addClass<QLRuleFence>(text(QLRuleFence::kClassName),
                          [] { return std::make_shared<QLRuleFence>("", "", 0, nullptr); })
      .property(
          "ID", [](const QLRuleFence& f) { return f.id_; },
          [](QLRuleFence& f, std::string id) { f.id_ = std::move(id); })
      .property(
          "name", [](const QLRuleFence& f) { return f.name_; },
          [](QLRuleFence& f, std::string name) { f.name_ = std::move(name); })
      .property(
          "accuracy", [](const QLRuleFence& f) { return f.accuracy_; },
          [](QLRuleFence& f, int accuracy) { f.accuracy_ = accuracy; })
      .property(
          "geometry", [](const QLRuleFence& f) { return mutableShape(f.geometry_); },
          [](QLRuleFence& f, std::shared_ptr<QLGeometry> shape) {
            // Null is accepted here, unlike a circle's center, so a fence without a shape can
            // still be read; code that uses the geometry of such a fence has to allow for that.
            f.geometry_ = std::move(shape);
          });
  // The blank beacon has empty strings and zero numbers; a property whose setter is not called
  // keeps that value.
  b.addClass<QLBeacon>(text(QLBeacon::kClassName),
                       [] { return std::make_shared<QLBeacon>("", "", "", 0, 0); })
      .property(
          "ID", [](const QLBeacon& x) { return x.id_; },
          [](QLBeacon& x, std::string id) { x.id_ = std::move(id); })
      .property(
          "name", [](const QLBeacon& x) { return x.name_; },
          [](QLBeacon& x, std::string name) { x.name_ = std::move(name); })
      .property(
          "uuid", [](const QLBeacon& x) { return x.uuid_; },
          [](QLBeacon& x, std::string uuid) { x.uuid_ = std::move(uuid); })
      .property(
          "major", [](const QLBeacon& x) { return x.major_; },
          [](QLBeacon& x, std::int64_t major) { x.major_ = major; })
      .property(
          "minor", [](const QLBeacon& x) { return x.minor_; },
          [](QLBeacon& x, std::int64_t minor) { x.minor_ = minor; });

  // Starts at 0:00:00, and each setter writes one field alone, so the object passes through mixed
  // times while being read. For 14:30:15 with the hour set first, it is 14:00:00, then 14:30:00,
  // then 14:30:15.
  b.addClass<QLTimeOfDay>(text(QLTimeOfDay::kClassName),
                          [] { return std::make_shared<QLTimeOfDay>(0, 0, 0); })
      .property("hour", &QLTimeOfDay::hour, [](QLTimeOfDay& t, std::uint64_t v) { t.hour_ = v; })
      .property("minute", &QLTimeOfDay::minute,
                [](QLTimeOfDay& t, std::uint64_t v) { t.minute_ = v; })
      .property("second", &QLTimeOfDay::second,
                [](QLTimeOfDay& t, std::uint64_t v) { t.second_ = v; });
  // Starts at 1 January 1970 and is filled field by field in the same way. A day may therefore
  // stand briefly beside a month it does not belong to, and the parts can be judged only once all
  // three are set.
  b.addClass<QLCalendarDate>(text(QLCalendarDate::kClassName),
                             [] { return std::make_shared<QLCalendarDate>(1, 1, 1970); })
      .property("day", &QLCalendarDate::day, [](QLCalendarDate& d, std::int64_t v) { d.day_ = v; })
      .property("month", &QLCalendarDate::month,
                [](QLCalendarDate& d, std::int64_t v) { d.month_ = v; })
      .property("year", &QLCalendarDate::year,
                [](QLCalendarDate& d, std::int64_t v) { d.year_ = v; });

  // Returns a factory for the range class R, making a range with a null start and an interval of
  // 0. No argument mentions R, so it cannot be deduced, and the calls below have to name it
  // through operator()<R>().
  const auto emptyRange = []<class R>() {
    return [] { return std::make_shared<R>(QLObjectPtr(), 0.0); };
  };
  // The start is held as a general object pointer, which lets this one property serve ranges over
  // numbers, times of day and dates. The setter does not look at the kind of object it is given.
  b.addClass<QLRange>(text(QLRange::kClassName), emptyRange.operator()<QLRange>())
      .property(
          "start", [](const QLRange& r) { return r.start_; },
          [](QLRange& r, QLObjectPtr start) { r.start_ = std::move(start); })
      .property("interval", &QLRange::interval, [](QLRange& r, double v) { r.interval_ = v; });
  // This and the following range classes register no properties of their own: start and interval
  // belong to QLRange, and they differ only in name, base and factory.
  b.addClass<QLDoubleRange, QLRange>(text(QLDoubleRange::kClassName),
                                     emptyRange.operator()<QLDoubleRange>());
  b.addClass<QLIntegerRange, QLRange>(text(QLIntegerRange::kClassName),
                                      emptyRange.operator()<QLIntegerRange>());
  // Registered without a factory, as it only groups the degree and time-of-day ranges under a
  // common base.
  b.addAbstractClass<QLCyclicRange, QLRange>(text(QLCyclicRange::kClassName));
  b.addClass<QLDegreeRange, QLCyclicRange>(text(QLDegreeRange::kClassName),
                                           emptyRange.operator()<QLDegreeRange>());
  b.addClass<QLTimeOfDayRange, QLCyclicRange>(text(QLTimeOfDayRange::kClassName),
                                              emptyRange.operator()<QLTimeOfDayRange>());
  b.addClass<QLDateRange, QLRange>(text(QLDateRange::kClassName),
                                   emptyRange.operator()<QLDateRange>());
  b.addClass<QLCalendarDateRange, QLRange>(text(QLCalendarDateRange::kClassName),
                                           emptyRange.operator()<QLCalendarDateRange>());
  // The list is replaced as a whole, not appended to, so setting it twice leaves only the second
  // list.
  b.addClass<QLRangeSet>(text(QLRangeSet::kClassName))
      .property(
          "ranges", [](const QLRangeSet& s) { return s.ranges_; },
          [](QLRangeSet& s, std::vector<QLRangePtr> ranges) { s.ranges_ = std::move(ranges); });

  b.addAbstractClass<QLFilter>(text(QLFilter::kClassName));
  // Reading goes through childFilters while writing assigns to the list that filters() returns by
  // reference, so the new children replace the old ones completely.
  b.addClass<QLCompositeFilter, QLFilter>(text(QLCompositeFilter::kClassName))
      .property("filters", &QLCompositeFilter::childFilters,
                [](QLCompositeFilter& f, std::vector<QLFilterPtr> filters) {
                  f.filters() = std::move(filters);
                });
  b.addClass<QLCountableFilter, QLFilter>(text(QLCountableFilter::kClassName))
      .property("percentage", &QLCountableFilter::percentage,
                [](QLCountableFilter& f, double v) { f.percentage_ = v; })
      .property("timeOutSeconds", &QLCountableFilter::timeOutSeconds,
                [](QLCountableFilter& f, double v) { f.timeOutSeconds_ = v; })
      .property("filters", &QLCountableFilter::childFilters,
                [](QLCountableFilter& f, std::vector<QLFilterPtr> filters) {
                  f.filters_ = std::move(filters);
                  // The crossed filters were recorded against the children just replaced, so they
                  // are dropped together with them. They are not a property either: a filter that
                  // is read begins with none crossed.
                  f.crossedFilters_.clear();
                });
  // The sequence and percentage filters take percentage, time-out and children from
  // QLCountableFilter, so a property added there concerns both of them as well.
  b.addClass<QLSequenceFilter, QLCountableFilter>(text(QLSequenceFilter::kClassName));
  b.addClass<QLPercentageCrossedFilter, QLCountableFilter>(
      text(QLPercentageCrossedFilter::kClassName));
  b.addAbstractClass<QLCriterionFilter, QLFilter>(text(QLCriterionFilter::kClassName));
  // A fence filter is made with no fence and gets it from the setter, which also accepts null. The
  // pointer is stored as given, so filters handed the same fence object share it.
  b.addClass<QLFenceFilter, QLCriterionFilter>(
       text(QLFenceFilter::kClassName), [] { return std::make_shared<QLFenceFilter>(nullptr); })
      .property("fence", &QLFenceFilter::fence,
                [](QLFenceFilter& f, std::shared_ptr<QLRuleFence> fence) {
                  f.fence_ = std::move(fence);
                });
  b.addClass<QLBeaconFilter, QLCriterionFilter>(
       text(QLBeaconFilter::kClassName),
       [] { return std::make_shared<QLBeaconFilter>(nullptr, 0); })
      .property("beacon", &QLBeaconFilter::beacon,
                [](QLBeaconFilter& f, std::shared_ptr<QLBeacon> beacon) {
                  f.beacon_ = std::move(beacon);
                })
      .property("proximity", &QLBeaconFilter::proximity,
                [](QLBeaconFilter& f, std::int64_t v) { f.proximity_ = v; });
  // The filter keeps its range set by value, so the getter wraps a copy in an object of its own,
  // and changes to that copy do not reach the filter.
  b.addAbstractClass<QLRangeSetFilter, QLFilter>(text(QLRangeSetFilter::kClassName))
      .property(
          "ranges",
          [](const QLRangeSetFilter& f) { return std::make_shared<QLRangeSet>(f.ranges_); },
          [](QLRangeSetFilter& f, std::shared_ptr<QLRangeSet> ranges) {
            // A missing range set turns into an empty one instead of being refused, which also
            // clears any ranges the filter held before.
            f.ranges_ = ranges != nullptr ? *ranges : QLRangeSet();
          });
  // Same pattern as emptyRange: yields a factory for the filter class F, starting with an empty
  // range set. The seven filters below differ only in their class and inherit the ranges property.
  const auto rangeFilter = []<class F>() {
    return [] { return std::make_shared<F>(QLRangeSet()); };
  };
  b.addClass<QLTimeOfDayRangeFilter, QLRangeSetFilter>(
      text(QLTimeOfDayRangeFilter::kClassName), rangeFilter.operator()<QLTimeOfDayRangeFilter>());
  b.addClass<QLDateRangeFilter, QLRangeSetFilter>(text(QLDateRangeFilter::kClassName),
                                                  rangeFilter.operator()<QLDateRangeFilter>());
  b.addClass<QLCalendarDateRangeFilter, QLRangeSetFilter>(
      text(QLCalendarDateRangeFilter::kClassName),
      rangeFilter.operator()<QLCalendarDateRangeFilter>());
  b.addClass<QLHeadingFilter, QLRangeSetFilter>(text(QLHeadingFilter::kClassName),
                                                rangeFilter.operator()<QLHeadingFilter>());
  b.addClass<QLBearingFilter, QLRangeSetFilter>(text(QLBearingFilter::kClassName),
                                                rangeFilter.operator()<QLBearingFilter>());
  b.addClass<QLSpeedFilter, QLRangeSetFilter>(text(QLSpeedFilter::kClassName),
                                              rangeFilter.operator()<QLSpeedFilter>());
  b.addClass<QLBatteryLevelFilter, QLRangeSetFilter>(
      text(QLBatteryLevelFilter::kClassName), rangeFilter.operator()<QLBatteryLevelFilter>());

  // QLManagedObject is not registered in this function, which is why the builder has to bring the
  // built-in classes with it. QLAction itself is registered as a concrete class, so a plain action
  // can be read too.
  b.addClass<QLAction, QLManagedObject>(text(QLAction::kClassName));
  // A new rule has a null filter and an empty action list, so valid() is false until a valid
  // filter has been set.
  b.addClass<QLRule>(text(QLRule::kClassName),
                     [] { return std::make_shared<QLRule>(nullptr, QLArray::Items{}); })
      .property("filter", &QLRule::filter,
                [](QLRule& r, QLFilterPtr filter) { r.filter_ = std::move(filter); })
      .property(
          "actions", [](const QLRule& r) { return r.actions_; },
          [](QLRule& r, std::shared_ptr<QLArray> actions) {
            // The rule takes over the list it is given without checking the elements;
            // QLRuleSet::removeInvalidRuleActions sorts out those that are not actions.
            r.actions_ = orEmpty(std::move(actions));
          })
      .property("name", &QLRule::name, &QLRule::setName)
      .property("description", &QLRule::description, &QLRule::setDescription);
  // The action classes are registered through their public getters and setters, so whatever a
  // setter does for other callers also happens on reading.
  b.addClass<QLZoneCheckInOutAction, QLAction>(text(QLZoneCheckInOutAction::kClassName))
      .property("suppressRules", &QLZoneCheckInOutAction::suppressRules,
                &QLZoneCheckInOutAction::setSuppressRules)
      .property("checkOut", &QLZoneCheckInOutAction::checkOut, &QLZoneCheckInOutAction::setCheckOut)
      .property("notifyApplication", &QLZoneCheckInOutAction::notifyApplication,
                &QLZoneCheckInOutAction::setNotifyApplication)
      .property("suppressionSeconds", &QLZoneCheckInOutAction::suppressionSeconds,
                &QLZoneCheckInOutAction::setSuppressionSeconds)
      .property("zoneId", &QLZoneCheckInOutAction::zoneId, &QLZoneCheckInOutAction::setZoneId)
      .property("zoneName", &QLZoneCheckInOutAction::zoneName, &QLZoneCheckInOutAction::setZoneName)
      .property("zoneDescription", &QLZoneCheckInOutAction::zoneDescription,
                &QLZoneCheckInOutAction::setZoneDescription);
  b.addClass<QLApplicationNotificationAction, QLAction>(
       text(QLApplicationNotificationAction::kClassName))
      .property("customData", &QLApplicationNotificationAction::customData,
                &QLApplicationNotificationAction::setCustomData);
  b.addClass<QLMessageAction, QLAction>(text(QLMessageAction::kClassName))
      .property("title", &QLMessageAction::title, &QLMessageAction::setTitle)
      .property("message", &QLMessageAction::message, &QLMessageAction::setMessage)
      .property("iconURL", &QLMessageAction::iconURL, &QLMessageAction::setIconURL);
  // The URL goes as its text; a text that is no URL reads back and makes the action invalid.
  b.addClass<QLURLAction, QLAction>(text(QLURLAction::kClassName))
      .property("url", &QLURLAction::urlText, &QLURLAction::setUrlText);
  // The rules setter stores the list as it comes, null entries included, and does not drop a
  // cached index. QLRuleSet::index() should therefore be called only after reading and cleaning
  // are finished.
  b.addClass<QLRuleSet, QLManagedObject>(
       text(QLRuleSet::kClassName), [] { return std::make_shared<QLRuleSet>(QLRuleSet::Rules{}); })
      .property("rules", &QLRuleSet::rules,
                [](QLRuleSet& s, QLRuleSet::Rules rules) { s.rules_ = std::move(rules); })
      .property(
          "setupActions", [](const QLRuleSet& s) { return s.setupActions_; },
          [](QLRuleSet& s, std::shared_ptr<QLArray> actions) {
            // An explicit null from the reader ends up the same as a list that was never set: both
            // leave an empty list, which the cleaning and the accessors rely on.
            s.setupActions_ = orEmpty(std::move(actions));
          })
      .property(
          "teardownActions", [](const QLRuleSet& s) { return s.teardownActions_; },
          [](QLRuleSet& s, std::shared_ptr<QLArray> actions) {
            s.teardownActions_ = orEmpty(std::move(actions));
          })
      .property("validDateRange", &QLRuleSet::validDateRange, &QLRuleSet::setValidDateRange)
      .property(
          "validArea", [](const QLRuleSet& s) { return mutableShape(s.validArea_); },
          [](QLRuleSet& s, std::shared_ptr<QLGeometry> area) { s.validArea_ = std::move(area); });
  QLRegisterConfigurationClasses(b);
}

std::shared_ptr<const QLTypeRegistry> QLRuleModelNotation::typeRegistry() {
  // A function-local static is initialised once even when several threads arrive together. The
  // holder is allocated and never deleted, so the registry stays usable by code that runs during
  // static destruction at exit. Callers get a copy of the shared pointer.
  static const auto* const registry = new std::shared_ptr<const QLTypeRegistry>([] {
    auto builder = QLTypeRegistry::builder();
    registerClasses(builder);
    return builder.build();
  }());
  return *registry;
}

}  // namespace zanthe
