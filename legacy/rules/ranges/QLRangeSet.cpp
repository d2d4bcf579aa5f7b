/*
 * Combines sets of ranges by reducing them to closed spans of numbers, testing the operator
 * between neighbouring boundaries and building new ranges from the stretches that pass. The first
 * range of the first non-empty operand serves as the prototype: it supplies the values, the cycle
 * length and the creator. Daily times are projected onto real dates with the same spans, and a
 * final union tidies the outcome. A combination replaces the receiver's list, so callers that need
 * the old ranges must copy the set first.
 */
#include "legacy/rules/ranges/QLRangeSet.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/LocalTime.hpp"

namespace zanthe {

namespace {

using Span = std::pair<double, double>;  // closed, in the plain-number form of the values

double positionOf(const QLObject* value) {
  const auto* v = dynamic_cast<const QLPComparableValue*>(value);
  return v == nullptr ? std::nan("") : v->doubleValue();
}

// The spans a range covers; a wrapping range is split at the end of its cycle.
void appendSpans(const QLRange& range, std::vector<Span>& spans) {
  if (range.isEmpty()) return;
  const double s = range.startPosition();
  const double e = s + range.interval();
  // A start without a position reads as NaN; such a range adds no span, which keeps NaN out of the
  // sorting of boundaries.
  if (!std::isfinite(s) || !std::isfinite(e)) return;
  const double cycle = range.cycle();
  if (cycle <= 0) {
    spans.emplace_back(s, e);
  } else if (range.interval() >= cycle) {
    // The start no longer matters once the whole cycle is covered: 90 for 360 degrees becomes
    // 0–360.
    spans.emplace_back(0, cycle);
  } else if (e > cycle) {
    // 350 for 20 degrees becomes 350–360 and 0–10. The split relies on the start lying within the
    // cycle.
    spans.emplace_back(s, cycle);
    spans.emplace_back(0, e - cycle);
  } else {
    spans.emplace_back(s, e);
  }
}

std::vector<Span> spansOf(const std::vector<QLRangePtr>& ranges) {
  std::vector<Span> spans;
  for (const QLRangePtr& r : ranges) {
    if (r) appendSpans(*r, spans);
  }
  return spans;
}

bool covers(const std::vector<Span>& spans, double x) {
  return std::ranges::any_of(spans, [x](const Span& s) { return x >= s.first && x <= s.second; });
}

}  // namespace

bool QLRangePoint::isEqualToPoint(const QLRangePoint& other) const {
  // Points without a value equal nothing, and the sets are matched by address, not by content.
  return memberSet == other.memberSet && value && other.value && value->isEqual(*other.value);
}

std::size_t QLRangePoint::hash() const {
  return std::hash<double>{}(positionOf(value.get())) ^ std::hash<const void*>{}(memberSet);
}

std::string QLRangePoint::description() const {
  return fmt::format("QLRangePoint({})", positionOf(value.get()));
}

int QLCompareRangePoints(const QLRangePoint& a, const QLRangePoint& b) {
  // Both values must be non-null and comparable; the cast to a reference throws std::bad_cast for
  // another kind of object.
  return dynamic_cast<const QLPComparableValue&>(*a.value).compare(
      dynamic_cast<const QLPComparableValue&>(*b.value));
}

QLRangePtr QLRangeBuilder::add(const QLObjectPtr& value, bool opens) {
  if (opens) {
    pendingStart_ = value;
    return nullptr;
  }
  if (!pendingStart_) return nullptr;
  pendingEnd_ = value;
  QLRangePtr range = creator_(pendingStart_, pendingEnd_);
  // A creator that refuses the values adds nothing, yet the pending start is still cleared below,
  // so a later closing value cannot pair with it. The returned pointer shares the range in the
  // list, so changing its interval changes the result.
  if (range) result_.push_back(range);
  pendingStart_.reset();
  pendingEnd_.reset();
  return range;
}

QLRangeSet::QLRangeSet(QLRangePtr range) {
  if (range) ranges_.push_back(std::move(range));
}

QLRangeSet::QLRangeSet(std::vector<QLRangePtr> ranges) : ranges_(std::move(ranges)) {
  // `compare`, `isEqual`, `copy` and `contains` dereference the ranges unchecked and rely on nulls
  // being removed here.
  std::erase(ranges_, nullptr);
}

QLRangePtr QLInferRangeClassFromRangeSets(const QLRangeSet& first, const QLRangeSet& second) {
  if (first.count() > 0) return first[0];
  if (second.count() > 0) return second[0];
  return nullptr;
}

void QLRangeSet::performBooleanOperation(QLBooleanOperation operation, const QLRangeSet& other) {
  const QLRangePtr rangeClass = QLInferRangeClassFromRangeSets(*this, other);
  if (!rangeClass) {
    ranges_.clear();
    return;
  }
  // The new list is complete before it replaces the old one, so `other` may be the receiver
  // itself.
  ranges_ = combineWithRanges(other.ranges_, operation, *rangeClass);
}

std::vector<QLRangePtr> QLRangeSet::combineWithRanges(const std::vector<QLRangePtr>& other,
                                                      QLBooleanOperation operation,
                                                      const QLRange& rangeClass) const {
  const std::vector<Span> first = spansOf(ranges_);
  const std::vector<Span> second = spansOf(other);
  const QLRangeSet otherSet;  // stands for the second operand in the points' `memberSet`

  std::vector<QLRangePoint> points;
  const auto addPoints = [&](const std::vector<Span>& spans, const QLRangeSet* member) {
    for (const Span& s : spans) {
      points.push_back({rangeClass.valueAt(s.first), member});
      points.push_back({rangeClass.valueAt(s.second), member});
    }
  };
  addPoints(first, this);
  addPoints(second, &otherSet);
  std::ranges::stable_sort(points, [](const QLRangePoint& a, const QLRangePoint& b) {
    return QLCompareRangePoints(a, b) < 0;
  });

  // Between two consecutive boundary values membership cannot change; outside all of them the
  // value is in neither operand, where every operator yields false.
  std::vector<Span> result;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double lo = positionOf(points[i - 1].value.get());
    const double hi = positionOf(points[i].value.get());
    // Equal neighbours enclose nothing, so a value that two sets merely share yields no range.
    if (!(lo < hi)) continue;
    const double mid = lo + (hi - lo) / 2;
    // For 9–17 minus 12–13 the midpoints are 10.5, 12.5 and 15; the operator holds at the first
    // and last, leaving 9–12 and 13–17.
    if (!operation(covers(first, mid), covers(second, mid))) continue;
    // The previous stretch ends exactly at `lo` if it was accepted, so neighbours grow into one
    // span: 9–12 and 12–15 become 9–15.
    if (!result.empty() && result.back().second >= lo) {
      result.back().second = hi;
    } else {
      result.emplace_back(lo, hi);
    }
  }

  std::vector<QLRangePtr> built;
  QLRangeBuilder builder(rangeClass.rangeCreator(), built);
  const auto build = [&](double lo, double hi) {
    builder.add(rangeClass.valueAt(lo), true);
    return builder.add(rangeClass.valueAt(hi), false);
  };
  const double cycle = rangeClass.cycle();
  if (cycle > 0 && result.size() == 1 && result[0].first <= 0 && result[0].second >= cycle) {
    // Going from 0 to the cycle length would fold to an interval of 0 for degrees, so the range is
    // built with equal ends and then widened.
    if (const QLRangePtr full = build(0, 0)) full->setInterval(cycle);
    return built;
  }
  const bool joinAcrossCycleEnd =
      cycle > 0 && result.size() >= 2 && result.front().first <= 0 && result.back().second >= cycle;
  const std::size_t firstPlain = joinAcrossCycleEnd ? 1 : 0;
  const std::size_t endPlain = joinAcrossCycleEnd ? result.size() - 1 : result.size();
  for (std::size_t i = firstPlain; i < endPlain; ++i) build(result[i].first, result[i].second);
  // With 0–10 and 350–360 this builds 350 to 10, which the creator turns into one range of 20
  // degrees. Both pieces were kept out of the loop above.
  if (joinAcrossCycleEnd) build(result.back().first, result.front().second);
  return built;
}

bool QLRangeSet::intersectedBy(const QLRangeSet& other) const {
  // Intersecting overwrites its receiver, so the test works on a copy.
  QLRangeSet both = copy();
  both.intersectRanges(other);
  if (both.count() > 0) return true;
  // Sets that share only a boundary value have an empty intersection span but do share it.
  for (const QLRangePtr& r : ranges_) {
    for (const QLRangePtr& o : other.ranges_) {
      if (r->intersects(*o)) return true;
    }
  }
  return false;
}

bool QLRangeSet::contains(const QLPComparableValue& value) const {
  return std::ranges::any_of(ranges_, [&](const QLRangePtr& r) { return r->containsValue(value); });
}

int QLRangeSet::compare(const QLRangeSet& other) const {
  const std::size_t n = std::min(ranges_.size(), other.ranges_.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (const int c = ranges_[i]->compare(*other.ranges_[i]); c != 0) return c;
  }
  // When one list is a prefix of the other, the shorter sorts first: 9–12 comes before 9–12,
  // 13–17.
  if (ranges_.size() == other.ranges_.size()) return 0;
  return ranges_.size() < other.ranges_.size() ? -1 : 1;
}

bool QLRangeSet::isEqual(const QLObject& other) const {
  const auto* set = dynamic_cast<const QLRangeSet*>(&other);
  if (set == nullptr || set->ranges_.size() != ranges_.size()) return false;
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    // Ranges are matched by index, so 9–17 differs from 9–12, 12–17 although both cover the same
    // values. The class of the set itself is not compared.
    if (!ranges_[i]->isEqualToRange(*set->ranges_[i])) return false;
  }
  return true;
}

QLRangeSet QLRangeSet::copy() const {
  std::vector<QLRangePtr> copies;
  // Ranges can be changed through `setInterval`, so sharing them would let a change in one set
  // show in the other. The virtual `copy` keeps each range's class.
  for (const QLRangePtr& r : ranges_) copies.push_back(r->copy());
  return QLRangeSet(std::move(copies));
}

std::string QLRangeSet::description() const {
  std::string text = fmt::format("{}(", className());
  for (std::size_t i = 0; i < ranges_.size(); ++i) {
    text += (i == 0 ? "" : ", ") + ranges_[i]->description();
  }
  return text + ")";
}

QLDateRangeSet QLTimeOfDayRangeSet::dateRangeSetForRange(const QLDateRange& range) const {
  // A time range from 22:00 to 02:00 arrives here as 22:00–24:00 and 00:00–02:00, so each
  // wall-clock day can be handled on its own.
  std::vector<Span> daily = spansOf(ranges_);
  std::vector<QLRangePtr> dated;
  const double from = range.startPosition();
  const double to = from + range.interval();
  if (!range.isEmpty() && std::isfinite(from) && std::isfinite(to)) {
    constexpr double kDay = QLTimeOfDay::kSecondsPerDay;
    // The range is cut where the device's offset from UTC changes; within each piece the wall
    // clock runs evenly, so each daily span on a wall-clock day is one stretch of instants. A wall
    // time that a change repeats is so covered twice, one that it skips not at all.
    const double toUnix = to + Date::kReferenceDateUnixSeconds;
    for (double a = from; a <= to;) {
      const double aUnix = a + Date::kReferenceDateUnixSeconds;
      const auto change = LocalTime::nextOffsetChange(static_cast<std::int64_t>(std::floor(aUnix)),
                                                      static_cast<std::int64_t>(std::ceil(toUnix)));
      // The search limit was rounded up to a whole second, so the piece is capped at the exact
      // end.
      const double b = std::min(to, static_cast<double>(change) - Date::kReferenceDateUnixSeconds);
      const double offset = LocalTime::secondsFromGmt(Date::fromSecondsSinceReferenceDate(a));
      const double wallFrom = a + offset, wallTo = b + offset;
      const double shift = Date::kReferenceDateUnixSeconds;  // wall days begin at 1970's midnights
      // Starts at the midnight at or before `wallFrom`, so a daily span already running when the
      // piece begins is clipped, not missed.
      for (double day = std::floor((wallFrom + shift) / kDay) * kDay - shift; day <= wallTo;
           day += kDay) {
        for (const Span& s : daily) {
          const double lo = std::max(wallFrom, day + s.first);
          const double hi = std::min(wallTo, day + s.second);
          if (lo <= hi) {
            // Subtracting the offset turns wall time back into an instant; the length needs no
            // correction because the offset is constant within the piece.
            dated.push_back(QLDateRange::dateRangeWithStartDate(
                Date::fromSecondsSinceReferenceDate(lo - offset), hi - lo));
          }
        }
      }
      // Also ends the loop when a piece makes no progress, which would otherwise repeat forever.
      if (!(b > a) || b >= to) break;
      a = b;
    }
  }
  QLDateRangeSet result(std::move(dated));
  // Union with an empty set is not idle: it sorts the ranges and joins touching ones, so
  // 22:00–24:00 and the next day's 00:00–02:00 become one four-hour range.
  result.unionRanges(QLDateRangeSet());
  return result;
}

}  // namespace zanthe
