/*
 * Places ranges on a number line and answers containment, overlap, order and equality from the
 * position of the start and the interval. Plain ranges compare positions directly, while cyclic
 * ones fold the end back into the cycle and try a value one cycle further on. The overlap tests go
 * through the virtual `containsValue` and `end`, so a subclass changes them by overriding those
 * two.
 */
#include "legacy/rules/ranges/QLRange.hpp"

#include <fmt/format.h>

#include <cmath>
#include <functional>

#include "legacy/rules/objects/QLDeepComparison.hpp"

namespace zanthe {

namespace {
// NaN stands for a null or non-comparable value; comparisons such as `>=` with it are false, so a
// range without a usable start contains no plain value.
double positionOf(const QLObject* value) {
  const auto* v = dynamic_cast<const QLPComparableValue*>(value);
  return v == nullptr ? std::nan("") : v->doubleValue();
}
}  // namespace

QLRange::QLRange(QLObjectPtr start, double interval)
    : start_(std::move(start)), interval_(interval) {}

double QLRange::startPosition() const {
  return positionOf(start_.get());
}

bool QLRange::containsValue(const QLPComparableValue& value) const {
  const double p = value.doubleValue();
  return !isEmpty() && p >= startPosition() && p <= startPosition() + interval_;
}

bool QLRange::intersectsStart(const QLRange& other) const {
  const auto* s = dynamic_cast<const QLPComparableValue*>(other.start().get());
  return s != nullptr && containsValue(*s);
}

bool QLRange::intersectsEnd(const QLRange& other) const {
  // `end()` hands back an object by value, so this local keeps it alive while `e` points into it.
  const QLObjectPtr end = other.end();
  const auto* e = dynamic_cast<const QLPComparableValue*>(end.get());
  return e != nullptr && containsValue(*e);
}

bool QLRange::containsRange(const QLRange& other) const {
  if (other.isEmpty() || isEmpty()) return false;
  if (cycle() > 0 && other.interval() > interval_) return false;
  return intersectsStart(other) && intersectsEnd(other) &&
         (cycle() > 0 || other.interval() <= interval_);
}

bool QLRange::intersects(const QLRange& other) const {
  // The third test catches a range that encloses this one: for 10–20 against 0–30, neither 0 nor
  // 30 lies inside, but 10 lies in 0–30.
  return intersectsStart(other) || intersectsEnd(other) || other.intersectsStart(*this);
}

int QLRange::compare(const QLRange& other) const {
  const double a = startPosition(), b = other.startPosition();
  if (a != b) return a < b ? -1 : 1;
  if (interval_ != other.interval_) return interval_ < other.interval_ ? -1 : 1;
  return 0;
}

bool QLRange::isEqualToRange(const QLRange& other) const {
  return className() == other.className() && startPosition() == other.startPosition() &&
         interval_ == other.interval_;
}

bool QLRange::isEqual(const QLObject& other) const {
  const auto* range = dynamic_cast<const QLRange*>(&other);
  return range != nullptr && isEqualToRange(*range);
}

bool QLRange::isDeepEqual(const QLObject& other) const {
  const auto* range = dynamic_cast<const QLRange*>(&other);
  return range != nullptr && className() == range->className() &&
         QLDeepComparison(start_.get(), range->start_.get()) && interval_ == range->interval_;
}

std::size_t QLRange::hash() const {
  // The class is left out, so equal ranges still hash alike. Without the shift, a start equal to
  // its interval would cancel to 0.
  return std::hash<double>{}(startPosition()) ^ (std::hash<double>{}(interval_) << 1);
}

std::string QLRange::description() const {
  return fmt::format("{}(start {}, interval {})", className(), startPosition(), interval_);
}

QLObjectPtr QLCyclicRange::end() const {
  return valueAt(std::fmod(startPosition() + interval(), fullInterval()));
}

bool QLCyclicRange::containsValue(const QLPComparableValue& value) const {
  if (isEmpty()) return false;
  if (isFullRange()) return true;
  const double p = value.doubleValue();
  const double s = startPosition(), e = s + interval();
  // For 350 with interval 20 the end is 370, so 5 is found as 365. The value itself is not folded
  // first.
  return (p >= s && p <= e) || (p + fullInterval() >= s && p + fullInterval() <= e);
}

QLDegreeRange QLDegreeRange::withStartAndEnd(double startDegrees, double endDegrees) {
  // From 350 to 10 gives -340, then 20. From 0 to 360 gives 0, an empty range, so a full circle
  // has to be set through its interval.
  double interval = std::fmod(endDegrees - startDegrees, 360.0);
  if (interval < 0) interval += 360;
  return QLDegreeRange(startDegrees, interval);
}

QLRangeCreator QLDegreeRange::creator() {
  return [](const QLObjectPtr& start, const QLObjectPtr& end) -> QLRangePtr {
    const double s = positionOf(start.get()), e = positionOf(end.get());
    if (std::isnan(s) || std::isnan(e)) return nullptr;
    return std::make_shared<QLDegreeRange>(withStartAndEnd(s, e));
  };
}

}  // namespace zanthe
