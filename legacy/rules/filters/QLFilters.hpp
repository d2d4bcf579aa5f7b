// The kinds of QLFilter: node filters (QLCompositeFilter; QLCountableFilter with its
// QLSequenceFilter and QLPercentageCrossedFilter), criteria (QLFenceFilter, QLBeaconFilter) and
// span filters (QLTimeOfDayRangeFilter, QLDateRangeFilter, QLCalendarDateRangeFilter, and the
// value-range filters QLHeadingFilter, QLBearingFilter, QLSpeedFilter, QLBatteryLevelFilter).
//
//   auto fenceFilter = std::make_shared<QLFenceFilter>(fence);
//   auto both = std::make_shared<QLCompositeFilter>(std::vector<QLFilterPtr>{fenceFilter, hours});
//
// The set of kinds is open to the evaluator, which adds the evaluation; these classes hold the
// data, validity and deep equality. Each lists its notation properties in `kProperties`.
#pragma once

#include <map>
#include <optional>

#include "legacy/rules/filters/QLFilter.hpp"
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

 private:
  std::vector<QLFilterPtr> filters_;
};

// Counts how many of its children have been crossed, and when.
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
};

class QLPercentageCrossedFilter final
    : public QLClass<QLPercentageCrossedFilter, QLCountableFilter> {
 public:
  static constexpr std::string_view kClassName = "QLPercentageCrossedFilter";
  using QLClass::QLClass;
};

// The base of filters over a spatial object.
class QLCriterionFilter : public QLClass<QLCriterionFilter, QLFilter> {
 public:
  static constexpr std::string_view kClassName = "QLCriterionFilter";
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

  friend struct QLRuleModelNotation;  // reads and writes the notation properties
 private:
  std::shared_ptr<QLBeacon> beacon_;
  std::int64_t proximity_;
};

// A filter over a set of ranges of one class (`kRangeClass` of the derived filter).
class QLRangeSetFilter : public QLClass<QLRangeSetFilter, QLFilter>, public QLPDeepComparison {
 public:
  static constexpr std::string_view kClassName = "QLRangeSetFilter";
  static constexpr std::array<std::string_view, 1> kProperties{"ranges"};

  const QLRangeSet& ranges() const { return ranges_; }
  // At least one range, each of the filter's range class with a finite start and interval.
  bool valid() const override;
  // The same class and pairwise deep-equal ranges.
  bool isDeepEqual(const QLObject& other) const override;
  virtual std::string_view rangeClassName() const = 0;

 protected:
  explicit QLRangeSetFilter(QLRangeSet ranges) : ranges_(std::move(ranges)) {}

  friend struct QLRuleModelNotation;  // reads and writes the notation properties
 private:
  QLRangeSet ranges_;
};

template <class Self, class Range>
class QLRangeSetFilterOf : public QLClass<Self, QLRangeSetFilter> {
 public:
  explicit QLRangeSetFilterOf(QLRangeSet ranges)
      : QLClass<Self, QLRangeSetFilter>(std::move(ranges)) {}
  std::string_view rangeClassName() const override { return Range::kClassName; }
};

// Significant times: the start and the end of each of its ranges.
class QLTimeOfDayRangeFilter final
    : public QLRangeSetFilterOf<QLTimeOfDayRangeFilter, QLTimeOfDayRange>,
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
class QLDateRangeFilter final : public QLRangeSetFilterOf<QLDateRangeFilter, QLDateRange>,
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
    : public QLRangeSetFilterOf<QLCalendarDateRangeFilter, QLCalendarDateRange>,
      public QLPSignificantDateProvider {
 public:
  static constexpr std::string_view kClassName = "QLCalendarDateRangeFilter";
  using QLRangeSetFilterOf::QLRangeSetFilterOf;
  std::vector<Date> significantDates() const override;
};

// The device's heading, compass degrees.
class QLHeadingFilter final : public QLRangeSetFilterOf<QLHeadingFilter, QLDegreeRange> {
 public:
  static constexpr std::string_view kClassName = "QLHeadingFilter";
  using QLRangeSetFilterOf::QLRangeSetFilterOf;
};

// The bearing of travel, compass degrees.
class QLBearingFilter final : public QLRangeSetFilterOf<QLBearingFilter, QLDegreeRange> {
 public:
  static constexpr std::string_view kClassName = "QLBearingFilter";
  using QLRangeSetFilterOf::QLRangeSetFilterOf;
};

// Metres per second.
class QLSpeedFilter final : public QLRangeSetFilterOf<QLSpeedFilter, QLDoubleRange> {
 public:
  static constexpr std::string_view kClassName = "QLSpeedFilter";
  using QLRangeSetFilterOf::QLRangeSetFilterOf;
};

// Percent.
class QLBatteryLevelFilter final : public QLRangeSetFilterOf<QLBatteryLevelFilter, QLIntegerRange> {
 public:
  static constexpr std::string_view kClassName = "QLBatteryLevelFilter";
  using QLRangeSetFilterOf::QLRangeSetFilterOf;
};

}  // namespace zanthe
