#include "legacy/rules/filters/QLFilters.hpp"

#include <algorithm>
#include <cmath>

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
  return allValid(filters_) && percentage_ >= 0 && percentage_ <= 100 && timeOutSeconds_ >= 0;
}

const QLFilter* QLSequenceFilter::lastCrossedFilter() const {
  const QLFilter* last = nullptr;
  std::optional<Date> lastDate;
  // Children in their own order, so a tie goes to the later child.
  for (const QLFilterPtr& child : filters_) {
    const auto it = crossedFilters_.find(child.get());
    if (it == crossedFilters_.end()) continue;
    if (!lastDate || !(it->second < *lastDate)) {
      last = child.get();
      lastDate = it->second;
    }
  }
  return last;
}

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

bool QLRangeSetFilter::valid() const {
  return ranges_.count() > 0 && std::ranges::all_of(ranges_, [this](const QLRangePtr& r) {
           return r->className() == rangeClassName() && std::isfinite(r->startPosition()) &&
                  std::isfinite(r->interval());
         });
}

bool QLRangeSetFilter::isDeepEqual(const QLObject& other) const {
  const auto* f = dynamic_cast<const QLRangeSetFilter*>(&other);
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
    dates.push_back(
        QLCalendarDate::fromDays(static_cast<double>(first->dayNumber()) + range->interval() + 1)
            .date());
  }
  return dates;
}

}  // namespace zanthe
