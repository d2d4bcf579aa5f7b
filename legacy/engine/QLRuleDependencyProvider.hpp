// QLRuleDependencyProvider: the criterion providers the rule evaluator binds the rules' filters
// to: the device's fix (key "location"), the date criterion provider's significant dates ("date"),
// the beacons detected in range ("beacons"), the compass heading ("heading": degrees from true
// north, or from magnetic north while the true heading is unknown; nothing for a heading the
// platform marks invalid) and the battery's charge ("batteryLevel": whole percent; nothing while
// the level is unknown). A key it has no source for stays unbound.
//
// With the trackers given, the location is the fix the tracker of the trigger engine in force (the
// fence tracker, or the native fence tracker while `nativeEngine` says so) judged last, with the
// fences it hit, and fence filters are judged by those: a fix must be accurate enough for a
// fence, and a fence checked in is not hit again until its check-out. Rules are evaluated once
// the tracker has judged a fix, so each filter of a rule sees the same fix.
//
//   auto provider = std::make_shared<QLRuleDependencyProvider>(
//       QLRuleDependencyProvider::Sources{.location = &sensor->location(), ...});
//   evaluator.setDependencyProvider(provider);
//
// The observed properties must outlive the provider and every observation it hands out; dropping
// an observation's token ends it. Each observation calls back on the thread that changed the
// property; values are read afresh at every `valueForKey`. Thread-safe: it keeps no mutable state
// of its own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interfaces/QLPBeaconSensor.hpp"
#include "legacy/rules/QLRuleFence.hpp"
#include "legacy/rules/evaluation/QLRuleEvaluatorServices.hpp"
#include "legacy/rules/filters/QLCriteria.hpp"
#include "platform/Date.hpp"
#include "platform/Location.hpp"

namespace zanthe {

class QLRuleDependencyProvider final : public QLPRuleDependencyProvider {
 public:
  using Fences = std::vector<std::shared_ptr<const QLRuleFence>>;

  struct Sources {
    QLObservableProperty<std::optional<Location>>* location = nullptr;
    QLObservableProperty<std::optional<Date>>* date = nullptr;
    QLObservableProperty<QLPBeaconSensor::BeaconRanges>* beacons = nullptr;
    QLObservableProperty<std::optional<Heading>>* heading = nullptr;
    // Fraction 0...1, negative when unknown.
    QLObservableProperty<double>* batteryCharge = nullptr;
    // The fix a tracker judged last and the fences it hit; both trackers or neither (then the
    // location is `location`). `nativeEngine` null: the fence tracker's.
    struct TrackerOutput {
      QLObservableProperty<std::optional<Location>>* location = nullptr;
      QLObservableProperty<Fences>* hits = nullptr;
    };
    TrackerOutput fenceTracker;
    TrackerOutput nativeFenceTracker;
    std::function<bool()> nativeEngine;
  };

  // The criterion values of a heading and a battery charge.
  static QLCriterionValue headingValue(const std::optional<Heading>& heading);
  static QLCriterionValue batteryLevelValue(double charge);

  explicit QLRuleDependencyProvider(Sources sources);

  std::shared_ptr<QLPCriterionProvider> criterionProviderForCriterionKey(
      QLCriterionKey key) override;
  std::string valueKeyForCriterionKey(QLCriterionKey key) override;

 private:
  const Sources sources_;
};

}  // namespace zanthe
