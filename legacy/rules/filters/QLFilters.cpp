/*
 * Supplies the verdicts, validity checks, comparisons and significant times of the concrete filter
 * kinds. Node filters evaluate their children and combine the results; leaf filters read a bound
 * criterion value or the instant of the pass and reduce it to a bool. Range filters share one
 * evaluation and differ in how `measure` extracts a number. Only countable filters carry crossings
 * from one pass to the next, so their verdict depends on earlier passes as well as the current
 * one.
 */
#include "legacy/rules/filters/QLFilters.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "legacy/rules/geometry/QLPoint.hpp"
#include "legacy/rules/objects/QLDeepComparison.hpp"

namespace zanthe {

QLTimeOfDayRangeSet QLCompositeFilter::timeOfDayRangeSet() const {
  QLTimeOfDayRangeSet all;
  for (const QLFilterPtr& f : filters_) {
    if (f) all.unionRanges(f->timeOfDayRangeSet());
  }
  return all;
}

QLDateRangeSet QLCompositeFilter::dateRangeSet() const {
  QLDateRangeSet all;
  for (const QLFilterPtr& f : filters_) {
    if (f) all.unionRanges(f->dateRangeSet());
  }
  return all;
}

namespace {
bool allValid(const std::vector<QLFilterPtr>& filters) {
  // The emptiness test is needed because `all_of` is true for an empty list.
  return !filters.empty() &&
         std::ranges::all_of(filters, [](const QLFilterPtr& f) { return f && f->valid(); });
}
}  // namespace

bool QLCompositeFilter::valid() const {
  return allValid(filters_);
}

QLCountableFilter::QLCountableFilter(std::vector<QLFilterPtr> filters, double percentage,
                                     double timeOutSeconds)
    : filters_(std::move(filters)), percentage_(percentage), timeOutSeconds_(timeOutSeconds) {}

bool QLCountableFilter::valid() const {
  // A NaN percentage or timeout fails these comparisons and so is invalid. A timeout of zero is
  // valid and means crossings do not expire.
  return allValid(filters_) && percentage_ >= 0 && percentage_ <= 100 && timeOutSeconds_ >= 0;
}

const QLFilter* QLSequenceFilter::lastCrossedFilter() const {
  const QLFilter* last = nullptr;
  std::optional<Date> lastDate;
  // Children in their own order, so a tie goes to the later child.
  for (const QLFilterPtr& child : filters_) {
    const auto it = crossedFilters_.find(child.get());
    if (it == crossedFilters_.end()) continue;
    // Children that cross in the same pass share its instant, so ties are common. If the first and
    // second child both crossed at 100, the test "not earlier" lets the second replace the first.
    if (!lastDate || !(it->second < *lastDate)) {
      last = child.get();
      lastDate = it->second;
    }
  }
  return last;
}

// Fences are compared by ID, not by shape. If either fence is missing, the filters are equal only
// when both are.
bool QLFenceFilter::isDeepEqual(const QLObject& other) const {
  const auto* f = dynamic_cast<const QLFenceFilter*>(&other);
  if (f == nullptr) return false;
  if (!fence_ || !f->fence_) return fence_ == f->fence_;
  return fence_->ID() == f->fence_->ID();
}

bool QLBeaconFilter::isDeepEqual(const QLObject& other) const {
  const auto* f = dynamic_cast<const QLBeaconFilter*>(&other);
  if (f == nullptr || proximity_ != f->proximity_) return false;
  if (!beacon_ || !f->beacon_) return beacon_ == f->beacon_;
  return beacon_->ID() == f->beacon_->ID();
}

// `evaluateInternal` relies on this check: an empty set, a range of another kind or a non-finite
// span makes the filter fail instead of being compared.
bool QLRangeSetFilter::valid() const {
  return ranges_.count() > 0 && std::ranges::all_of(ranges_, [this](const QLRangePtr& r) {
           return r->className() == rangeClassName() && std::isfinite(r->startPosition()) &&
                  std::isfinite(r->interval());
         });
}

bool QLRangeSetFilter::isDeepEqual(const QLObject& other) const {
  const auto* f = dynamic_cast<const QLRangeSetFilter*>(&other);
  // Several filter kinds share this base class, so equal ranges are not enough; the class names
  // must match too.
  if (f == nullptr || className() != f->className()) return false;
  const QLArray a(QLArray::Items(ranges_.begin(), ranges_.end()));
  const QLArray b(QLArray::Items(f->ranges_.begin(), f->ranges_.end()));
  return QLArraysEqualObjects(&a, &b);
}

std::vector<std::shared_ptr<QLTimeOfDay>> QLTimeOfDayRangeFilter::significantTimesOfDay() const {
  std::vector<std::shared_ptr<QLTimeOfDay>> times;
  for (const auto& range : ranges()) {
    const auto* start = dynamic_cast<const QLTimeOfDay*>(range ? range->start().get() : nullptr);
    if (start == nullptr || !std::isfinite(range->interval())) continue;
    times.push_back(std::make_shared<QLTimeOfDay>(*start));
    // The end wraps past midnight. A range starting at 23:00 (82800 s) and lasting 7200 s ends at
    // 90000, which becomes 3600, or 01:00. A negative interval counts as zero, so the end equals
    // the start.
    const double end = std::fmod(start->secondsPastEpoch() + std::max(0.0, range->interval()),
                                 QLTimeOfDay::kSecondsPerDay);
    times.push_back(QLTimeOfDay::timeOfDayWithSecondsOfDay(end));
  }
  return times;
}

std::vector<Date> QLDateRangeFilter::significantDates() const {
  std::vector<Date> dates;
  for (const auto& range : ranges()) {
    const auto* start = dynamic_cast<const QLDate*>(range ? range->start().get() : nullptr);
    if (start == nullptr) continue;
    // Start and end are checked separately, so a range with an infinite interval still contributes
    // its start.
    for (const Date d : {start->value(), start->value().adding(range->interval())}) {
      if (std::isfinite(d.secondsSinceReferenceDate)) dates.push_back(d);
    }
  }
  return dates;
}

std::vector<Date> QLCalendarDateRangeFilter::significantDates() const {
  std::vector<Date> dates;
  for (const auto& range : ranges()) {
    const auto* first = dynamic_cast<const QLCalendarDate*>(range ? range->start().get() : nullptr);
    if (first == nullptr || !std::isfinite(range->interval()) || range->interval() < 0) continue;
    dates.push_back(first->date());
    // The interval counts days after the first, and the extra 1 gives the day after the last.
    // First day 100 with interval 2 has 102 as its last day, so the second date is that of day
    // 103.
    dates.push_back(
        QLCalendarDate::fromDays(static_cast<double>(first->dayNumber()) + range->interval() + 1)
            .date());
  }
  return dates;
}

bool QLCompositeFilter::evaluateInternal(const QLFilterEvaluationContext& context) {
  if (filters_.empty()) return false;
  bool all = true;
  for (const QLFilterPtr& f : filters_) {
    // The loop does not stop at the first failure. Each child has to be evaluated to refresh its
    // `lastEvaluation`, and a countable child records its crossings while being evaluated.
    if (!f || !f->evaluate(context)) all = false;
  }
  return all;
}

bool QLCountableFilter::evaluateInternal(const QLFilterEvaluationContext& context) {
  // Old crossings go first, so a child whose crossing has expired can cross again in this same
  // pass with a new date. The limit itself is still kept: with a 60 s timeout, a crossing at 100
  // survives at 160 and is gone at 161.
  if (timeOutSeconds_ > 0) {
    std::erase_if(crossedFilters_, [&](const auto& crossed) {
      return context.now.timeIntervalSince(crossed.second) > timeOutSeconds_;
    });
  }
  for (std::size_t i = 0; i < filters_.size(); ++i) {
    if (!filters_[i]) continue;
    const bool passes = filters_[i]->evaluate(context);
    // An existing crossing keeps its first date, so passing again does not extend the timeout. A
    // child that stops passing stays counted until its crossing expires.
    if (passes && !crossedFilters_.contains(filters_[i].get()) && mayCross(i)) {
      crossedFilters_[filters_[i].get()] = context.now;
    }
  }
  if (filters_.empty()) return false;
  // Multiplying both sides avoids a division. With 2 of 3 children crossed, 66 percent passes (200
  // >= 198) and 67 does not (200 < 201). Null children still count in the total.
  return static_cast<double>(crossedFilters_.size()) * 100.0 >=
         percentage_ * static_cast<double>(filters_.size());
}

// A child may cross only while its predecessor's crossing stands. As children are visited in
// order, the first and second can both cross in one pass.
bool QLSequenceFilter::mayCross(std::size_t index) const {
  return index == 0 || (filters_[index - 1] && crossedFilters_.contains(filters_[index - 1].get()));
}

bool QLFenceFilter::evaluateInternal(const QLFilterEvaluationContext& /*context*/) {
  if (!valid()) return false;
  const auto value = criterionValue(QLCriterionKeyLocation);
  const auto* location = std::get_if<QLCriterionLocation>(&value);
  if (location == nullptr) return false;
  // A hit list, even an empty one, settles the verdict alone, and the geometry is not consulted. A
  // fence without an ID cannot match it.
  if (const auto& hits = location->hittingFenceIds) {
    const auto id = fence_->ID();
    return id && std::ranges::find(*hits, *id) != hits->end();
  }
  if (!std::isfinite(location->coordinate.latitude) ||
      !std::isfinite(location->coordinate.longitude)) {
    return false;
  }
  return fence_->geometry()->intersects(QLPoint(location->coordinate));
}

namespace {
// The cast to unsigned char is required because `tolower` is undefined for negative char values
// other than EOF.
bool sameUuid(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}
}  // namespace

bool QLBeaconFilter::isOwnBeacon(const QLBeaconSighting& sighting) const {
  return beacon_ && sighting.major == beacon_->major() && sighting.minor == beacon_->minor() &&
         sameUuid(sighting.uuid, beacon_->uuid());
}

bool QLBeaconFilter::evaluateInternal(const QLFilterEvaluationContext& /*context*/) {
  const auto value = criterionValue(QLCriterionKeyBeacons);
  const auto* seen = std::get_if<std::vector<QLBeaconSighting>>(&value);
  // Stored before the early return, so a pass without a beacon list clears the previous sightings.
  // It keeps the full list, not just the filter's own beacon.
  lastEvaluatedCriterion_ = seen != nullptr ? *seen : std::vector<QLBeaconSighting>{};
  if (!beacon_ || seen == nullptr) return false;
  return std::ranges::any_of(*seen, [&](const QLBeaconSighting& s) {
    return isOwnBeacon(s) && QLWithinProximity(s.proximity, proximity_);
  });
}

bool QLRangeSetFilter::evaluateInternal(const QLFilterEvaluationContext& context) {
  if (!valid()) return false;
  // Temporal filters are judged by the context's instant and read no provider.
  if (isTemporal()) {
    return std::ranges::any_of(ranges_, [&](const QLRangePtr& r) {
      const auto* temporal = dynamic_cast<const QLPTemporalRange*>(r.get());
      return temporal != nullptr && temporal->containsDate(context.now);
    });
  }
  const auto measured = measure(criterionValue(criterionKey()));
  return measured && std::isfinite(*measured) && ranges_.contains(QLNumber(*measured));
}

std::optional<double> QLRangeSetFilter::measure(const QLCriterionValue& value) const {
  if (const auto* number = std::get_if<double>(&value)) return *number;
  return std::nullopt;
}

std::optional<double> QLBearingFilter::measure(const QLCriterionValue& value) const {
  const auto* location = std::get_if<QLCriterionLocation>(&value);
  // Zero is a real course, due north; only negative values mean unknown. A NaN gets through here
  // but is stopped by the finite check in `evaluateInternal`.
  if (location == nullptr || location->course < 0) return std::nullopt;
  return location->course;
}

std::optional<double> QLSpeedFilter::measure(const QLCriterionValue& value) const {
  const auto* location = std::get_if<QLCriterionLocation>(&value);
  // Speed zero counts as a measurement, so a range that includes 0 can match a device standing
  // still.
  if (location == nullptr || location->speed < 0) return std::nullopt;
  return location->speed;
}

}  // namespace zanthe
