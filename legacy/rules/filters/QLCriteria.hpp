// The criteria a rule's filters are evaluated against: the keys that name them, the values their
// providers hand out, and the seam by which the evaluator binds a filter to the provider of a key.
//
//   filter->setCriterionProvider(locationProvider, QLCriterionKeyLocation, "location");
//   filter->evaluate({.now = clock.now()});  // reads the provider's current value
//
// Bindings are made and read under the evaluator's mutex, like `lastEvaluation`.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "interfaces/QLObservableProperty.hpp"
#include "platform/Date.hpp"
#include "platform/Location.hpp"

namespace zanthe {

// A criterion key is the address of one of the exported key constants; keys compare by address.
using QLCriterionKey = const char*;
inline constexpr char QLCriterionKeyLocation[] = "location";
inline constexpr char QLCriterionKeyDate[] = "date";
inline constexpr char QLCriterionKeyHeading[] = "heading";
inline constexpr char QLCriterionKeyBatteryLevel[] = "batteryLevel";
inline constexpr char QLCriterionKeyBeacons[] = "beacons";

// The device's position; a negative speed or course is unknown. `hittingFenceIds`, when given,
// are the fences the trigger engine's tracker counts as hit (a fix accurate enough for each, none
// of them checked in): fence filters are judged by them. Without them a fence filter judges
// whether the bare point lies in its fence.
struct QLCriterionLocation {
  LocationCoordinate2D coordinate;
  double speed = -1;   // metres per second
  double course = -1;  // compass degrees of travel
  std::shared_ptr<const std::vector<std::string>> hittingFenceIds;
};

// A beacon in range. Proximity: 0 unknown, 1 immediate, 2 near, 3 far.
struct QLBeaconSighting {
  std::string uuid;
  std::int64_t major = 0;
  std::int64_t minor = 0;
  std::int64_t proximity = 0;
};

// Heading (compass degrees) and battery level (percent) are plain numbers; nothing yet known is
// the monostate.
using QLCriterionValue =
    std::variant<std::monostate, double, QLCriterionLocation, std::vector<QLBeaconSighting>>;

// A source of one criterion value. `observeValue` calls `onChange` after every change of the value
// at `valueKey`, on whatever thread the provider changes it; dropping the token ends it.
class QLPCriterionProvider {
 public:
  virtual ~QLPCriterionProvider() = default;
  virtual std::shared_ptr<QLKVObservation> observeValue(const std::string& valueKey,
                                                        std::function<void()> onChange) = 0;
  // The current value at `valueKey`; a provider that only signals changes has none.
  virtual QLCriterionValue valueForKey(const std::string& /*valueKey*/) const { return {}; }
};

// A filter whose verdict depends on criterion values.
class QLPCriteriaFilter {
 public:
  virtual ~QLPCriteriaFilter() = default;
  virtual std::vector<QLCriterionKey> requiredCriterionKeys() const = 0;
  virtual void setCriterionProvider(std::shared_ptr<QLPCriterionProvider> provider,
                                    QLCriterionKey key, const std::string& valueKey) = 0;
};

// A criteria filter that keeps the providers it was bound to, by key, and reads their values.
class QLBoundCriteriaFilter : public QLPCriteriaFilter {
 public:
  void setCriterionProvider(std::shared_ptr<QLPCriterionProvider> provider, QLCriterionKey key,
                            const std::string& valueKey) override {
    bindings_[key] = {std::move(provider), valueKey};
  }

 protected:
  // The monostate when the key is unbound.
  QLCriterionValue criterionValue(QLCriterionKey key) const {
    const auto it = bindings_.find(key);
    if (it == bindings_.end() || !it->second.first) return {};
    return it->second.first->valueForKey(it->second.second);
  }

 private:
  std::map<QLCriterionKey, std::pair<std::shared_ptr<QLPCriterionProvider>, std::string>> bindings_;
};

// What one evaluation pass shares: the instant it runs at, which temporal filters are judged by
// and countable filters date their crossings with.
struct QLFilterEvaluationContext {
  Date now;
};

}  // namespace zanthe
