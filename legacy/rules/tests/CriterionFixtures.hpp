// A criterion provider for the tests of this folder: holds one value and reports each change.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "legacy/rules/filters/QLCriteria.hpp"

namespace zanthe::testing_rules {

class ValueProvider final : public QLPCriterionProvider {
 public:
  std::shared_ptr<QLKVObservation> observeValue(const std::string&,
                                                std::function<void()> onChange) override {
    return changes_.addObserver(false, [onChange](const int&, const int&) { onChange(); });
  }
  QLCriterionValue valueForKey(const std::string&) const override { return value_; }
  void set(QLCriterionValue value) {
    value_ = std::move(value);
    changes_.set(changes_.get() + 1);
  }

 private:
  QLCriterionValue value_;
  QLObservableProperty<int> changes_{"changes"};
};

inline QLCriterionValue at(double lon, double lat, double speed = -1, double course = -1) {
  return QLCriterionLocation{{lat, lon}, speed, course};
}

inline constexpr const char* kBeaconUuid = "F7826DA6-4FA2-4E98-8024-BC5B71E0893E";

inline QLCriterionValue seen(std::int64_t major, std::int64_t minor, std::int64_t proximity,
                             std::string uuid = kBeaconUuid) {
  return std::vector<QLBeaconSighting>{{std::move(uuid), major, minor, proximity}};
}

}  // namespace zanthe::testing_rules
