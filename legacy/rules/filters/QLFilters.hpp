// The kinds of QLFilter: node filters (QLCompositeFilter; QLCountableFilter with its
// QLSequenceFilter and QLPercentageCrossedFilter), criteria (QLFenceFilter, QLBeaconFilter) and
// span filters (QLTimeOfDayRangeFilter, QLDateRangeFilter, QLCalendarDateRangeFilter, and the
// value-range filters QLHeadingFilter, QLBearingFilter, QLSpeedFilter, QLBatteryLevelFilter).
//
//   auto fenceFilter = std::make_shared<QLFenceFilter>(fence);
//   auto both = std::make_shared<QLCompositeFilter>(std::vector<QLFilterPtr>{fenceFilter, hours});
//
// Each kind holds its data, validity, deep equality and its verdict (`evaluate`): a composite
// passes when every child does; a countable filter when enough children have been crossed within
// its time-out (a sequence: in their order); a fence filter when the device's location lies in
// the fence; a beacon filter when its beacon is seen at least as close as its proximity; a span
// filter when the current instant or criterion value lies in one of its ranges. Each lists its
// notation properties in `kProperties`.
#pragma once

#include <map>
#include <optional>
#include <type_traits>

#include "legacy/rules/checkout/QLProximity.hpp"
#include "legacy/rules/filters/QLFilter.hpp"
#include "legacy/rules/ranges/QLTemporalRanges.hpp"
#include "legacy/rules/schedule/QLPSignificantDateProvider.hpp"
#include "legacy/rules/schedule/QLPSignificantTimeOfDayProvider.hpp"

namespace zanthe {

class QLCompositeFilter : public QLClass<QLCompositeFilter, QLFilter>,
                          public QLPNodeFilter,
                          public QLPDeepComparison {
 public:
  static constexpr std::string_view kClassName = "QLCompositeFilter";
  static constexpr std::array<std::string_view, 1> kProperties{"filters"};

  QLCompositeFilter() = default;
  explicit QLCompositeFilter(std::vector<QLFilterPtr> filters) : filters_(std::move(filters)) {}

  const std::vector<QLFilterPtr>& childFilters() const override { return filters_; }
  std::vector<QLFilterPtr>& filters() { return filters_; }
  QLTimeOfDayRangeSet timeOfDayRangeSet() const override;
  QLDateRangeSet dateRangeSet() const override;
  // At least one child, and every child valid.
  bool valid() const override;
  bool isDeepEqual(const QLObject& other) const override { return QLFilter::isDeepEqual(other); }

 protected:
  // Every child is evaluated, so each keeps its own verdict.
  bool evaluateInternal(const QLFilterEvaluationContext& context) override;

 private:
  std::vector<QLFilterPtr> filters_;
};

// Counts how many of its children have been crossed, and when. A passing child counts as crossed
// from its first pass until `timeOutSeconds` later (for ever when 0); the filter passes once at
// least `percentage` percent of its children count.
class QLCountableFilter : public QLClass<QLCountableFilter, QLFilter>, public QLPNodeFilter {
 public:
  static constexpr std::string_view kClassName = "QLCountableFilter";
  static constexpr std::array<std::string_view, 3> kProperties{"percentage", "timeOutSeconds",
                                                               "filters"};

  QLCountableFilter() = default;
  QLCountableFilter(std::vector<QLFilterPtr> filters, double percentage, double timeOutSeconds);

  const std::vector<QLFilterPtr>& childFilters() const override { return filters_; }
  double percentage() const { return percentage_; }
  double timeOutSeconds() const { return timeOutSeconds_; }
  // Children crossed so far, with the date each was crossed.
  const std::map<const QLFilter*, Date>& crossedFilters() const { return crossedFilters_; }
  // REQUIRES: `child` is one of the children.
  void markCrossed(const QLFilter& child, Date when) { crossedFilters_[&child] = when; }
  void clearCrossed() { crossedFilters_.clear(); }
  bool valid() const override;

  friend struct QLRuleModelNotation;  // reads and writes the notation properties
 protected:
  bool evaluateInternal(const QLFilterEvaluationContext& context) override;
  // Whether child `index`, passing now, may be recorded as crossed.
  virtual bool mayCross(std::size_t /*index*/) const { return true; }

  std::vector<QLFilterPtr> filters_;
  double percentage_ = 100;
  double timeOutSeconds_ = 0;
  std::map<const QLFilter*, Date> crossedFilters_;
};

class QLSequenceFilter final : public QLClass<QLSequenceFilter, QLCountableFilter> {
 public:
  static constexpr std::string_view kClassName = "QLSequenceFilter";
  using QLClass::QLClass;

  // The child crossed last (of equal dates, the later child); nullptr when none is crossed.
  const QLFilter* lastCrossedFilter() const;

 protected:
  // A child is crossed only after the one before it.
  bool mayCross(std::size_t index) const override;
};

class QLPercentageCrossedFilter final
    : public QLClass<QLPercentageCrossedFilter, QLCountableFilter> {
 public:
  static constexpr std::string_view kClassName = "QLPercentageCrossedFilter";
  using QLClass::QLClass;
};

// The base of filters over a spatial object.
class QLCriterionFilter : public QLClass<QLCriterionFilter, QLFilter>,
                          public QLBoundCriteriaFilter {
 public:
  static constexpr std::string_view kClassName = "QLCriterionFilter";
  std::vector<QLCriterionKey> requiredCriterionKeys() const override { return {}; }
};

class QLFenceFilter final : public QLClass<QLFenceFilter, QLCriterionFilter>,
                            public QLPDeepComparison {
 public:
  static constexpr std::string_view kClassName = "QLFenceFilter";
  static constexpr std::array<std::string_view, 1> kProperties{"fence"};

  explicit QLFenceFilter(std::shared_ptr<QLRuleFence> fence) : fence_(std::move(fence)) {}

  const std::shared_ptr<QLRuleFence>& fence() const { return fence_; }
  // A fence with a shape.
  bool valid() const override { return fence_ != nullptr && fence_->geometry() != nullptr; }
  // Fences of the same identifier (or both absent).
  bool isDeepEqual(const QLObject& other) const override;
  std::vector<QLCriterionKey> requiredCriterionKeys() const override {
    return {QLCriterionKeyLocation};
  }

 protected:
  bool evaluateInternal(const QLFilterEvaluationContext& context) override;

  friend struct QLRuleModelNotation;  // reads and writes the notation properties
 private:
  std::shared_ptr<QLRuleFence> fence_;
};

class QLBeaconFilter final : public QLClass<QLBeaconFilter, QLCriterionFilter>,
                             public QLPDeepComparison {
 public:
  static constexpr std::string_view kClassName = "QLBeaconFilter";
  static constexpr std::array<std::string_view, 2> kProperties{"beacon", "proximity"};

  QLBeaconFilter(std::shared_ptr<QLBeacon> beacon, std::int64_t proximity)
      : beacon_(std::move(beacon)), proximity_(proximity) {}

  const std::shared_ptr<QLBeacon>& beacon() const { return beacon_; }
  std::int64_t proximity() const { return proximity_; }
  // A beacon to look for; its own validity only decides whether it is ranged.
  bool valid() const override { return beacon_ != nullptr; }
  bool isDeepEqual(const QLObject& other) const override;
  std::vector<QLCriterionKey> requiredCriterionKeys() const override {
    return {QLCriterionKeyBeacons};
  }
  // The beacons in range at the last evaluation, in the provider's order (empty before the first
  // one). Run-time state like `lastEvaluation`: read under the evaluator's mutex.
  const std::vector<QLBeaconSighting>& lastEvaluatedCriterion() const {
    return lastEvaluatedCriterion_;
  }
  // Whether `sighting` is of this filter's beacon (UUID in any letter case, major, minor).
  bool isOwnBeacon(const QLBeaconSighting& sighting) const;

 protected:
  // Its beacon among those in range, close enough.
  bool evaluateInternal(const QLFilterEvaluationContext& context) override;

  friend struct QLRuleModelNotation;  // reads and writes the notation properties
 private:
  std::shared_ptr<QLBeacon> beacon_;
  std::int64_t proximity_;
  std::vector<QLBeaconSighting> lastEvaluatedCriterion_;
};

// A filter over a set of ranges of one class (`kRangeClass` of the derived filter). Temporal
// filters judge the evaluation's instant (they require the date key so that they are evaluated
// again as it moves); the others judge the value of their criterion key.
class QLRangeSetFilter : public QLClass<QLRangeSetFilter, QLFilter>,
                         public QLPDeepComparison,
                         public QLBoundCriteriaFilter {
 public:
  static constexpr std::string_view kClassName = "QLRangeSetFilter";
  static constexpr std::array<std::string_view, 1> kProperties{"ranges"};

  const QLRangeSet& ranges() const { return ranges_; }
  // At least one range, each of the filter's range class with a finite start and interval.
  bool valid() const override;
  // The same class and pairwise deep-equal ranges.
  bool isDeepEqual(const QLObject& other) const override;
  virtual std::string_view rangeClassName() const = 0;
  virtual QLCriterionKey criterionKey() const = 0;
  std::vector<QLCriterionKey> requiredCriterionKeys() const override { return {criterionKey()}; }

 protected:
  explicit QLRangeSetFilter(QLRangeSet ranges) : ranges_(std::move(ranges)) {}
  bool evaluateInternal(const QLFilterEvaluationContext& context) override;
  // The number the ranges are matched against; nothing when it is not known.
  virtual std::optional<double> measure(const QLCriterionValue& value) const;
  virtual bool isTemporal() const { return false; }

  friend struct QLRuleModelNotation;  // reads and writes the notation properties
 private:
  QLRangeSet ranges_;
};

template <class Self, class Range, const char* Key>
class QLRangeSetFilterOf : public QLClass<Self, QLRangeSetFilter> {
 public:
  explicit QLRangeSetFilterOf(QLRangeSet ranges)
      : QLClass<Self, QLRangeSetFilter>(std::move(ranges)) {}
  std::string_view rangeClassName() const override { return Range::kClassName; }
  QLCriterionKey criterionKey() const override { return Key; }

 protected:
  bool isTemporal() const override { return std::is_base_of_v<QLPTemporalRange, Range>; }
};

// Significant times: the start and the end of each of its ranges.
class QLTimeOfDayRangeFilter final
    : public QLRangeSetFilterOf<QLTimeOfDayRangeFilter, QLTimeOfDayRange, QLCriterionKeyDate>,
      public QLPSignificantTimeOfDayProvider {
 public:
  static constexpr std::string_view kClassName = "QLTimeOfDayRangeFilter";
  using QLRangeSetFilterOf::QLRangeSetFilterOf;
  QLTimeOfDayRangeSet timeOfDayRangeSet() const override {
    return QLTimeOfDayRangeSet(ranges().ranges());
  }
  std::vector<std::shared_ptr<QLTimeOfDay>> significantTimesOfDay() const override;
};

// Significant dates: the start and the end of each of its ranges.
class QLDateRangeFilter final
    : public QLRangeSetFilterOf<QLDateRangeFilter, QLDateRange, QLCriterionKeyDate>,
      public QLPSignificantDateProvider {
 public:
  static constexpr std::string_view kClassName = "QLDateRangeFilter";
  using QLRangeSetFilterOf::QLRangeSetFilterOf;
  QLDateRangeSet dateRangeSet() const override { return QLDateRangeSet(ranges().ranges()); }
  std::vector<Date> significantDates() const override;
};

// Significant dates: the first instant of each range's first day and of the day after its last
// (calendar days are UTC days).
class QLCalendarDateRangeFilter final
    : public QLRangeSetFilterOf<QLCalendarDateRangeFilter, QLCalendarDateRange, QLCriterionKeyDate>,
      public QLPSignificantDateProvider {
 public:
  static constexpr std::string_view kClassName = "QLCalendarDateRangeFilter";
  using QLRangeSetFilterOf::QLRangeSetFilterOf;
  std::vector<Date> significantDates() const override;
};

// The device's heading, compass degrees.
class QLHeadingFilter final
    : public QLRangeSetFilterOf<QLHeadingFilter, QLDegreeRange, QLCriterionKeyHeading> {
 public:
  static constexpr std::string_view kClassName = "QLHeadingFilter";
  using QLRangeSetFilterOf::QLRangeSetFilterOf;
};

// The bearing of travel, compass degrees: the location's course.
class QLBearingFilter final
    : public QLRangeSetFilterOf<QLBearingFilter, QLDegreeRange, QLCriterionKeyLocation> {
 public:
  static constexpr std::string_view kClassName = "QLBearingFilter";
  using QLRangeSetFilterOf::QLRangeSetFilterOf;

 protected:
  std::optional<double> measure(const QLCriterionValue& value) const override;
};

// Metres per second: the location's speed.
class QLSpeedFilter final
    : public QLRangeSetFilterOf<QLSpeedFilter, QLDoubleRange, QLCriterionKeyLocation> {
 public:
  static constexpr std::string_view kClassName = "QLSpeedFilter";
  using QLRangeSetFilterOf::QLRangeSetFilterOf;

 protected:
  std::optional<double> measure(const QLCriterionValue& value) const override;
};

// Percent.
class QLBatteryLevelFilter final
    : public QLRangeSetFilterOf<QLBatteryLevelFilter, QLIntegerRange, QLCriterionKeyBatteryLevel> {
 public:
  static constexpr std::string_view kClassName = "QLBatteryLevelFilter";
  using QLRangeSetFilterOf::QLRangeSetFilterOf;
};

}  // namespace zanthe
