// QLRuleFence: a fence of a rule set — its identifier, name, accuracy class and shape, and the
// location that last triggered a question about it. The fence collection and the fence filters
// hold these.
//
//   auto fence = std::make_shared<QLRuleFence>("f-1", "Depot", QLFence::kHighAccuracy,
//                                              std::make_shared<QLCircle>(QLPoint(10, 50), 80));
//   collection.addFence(fence);
//
// The shape is shared and must not change while the fence is in a collection. `triggerLocation`
// is written by the fence collection during a hit or enclosure query, on the thread that owns the
// collection (the tracker's queue); read it there.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "interfaces/QLFence.hpp"
#include "legacy/rules/QLPSpatialObject.hpp"
#include "legacy/rules/geometry/QLGeometry.hpp"
#include "legacy/rules/objects/QLObject.hpp"
#include "platform/Location.hpp"

namespace zanthe {

class QLRuleFence final : public QLClass<QLRuleFence>, public QLFence, public QLPSpatialObject {
 public:
  static constexpr std::string_view kClassName = "QLFence";  // the notation name
  static constexpr std::array<std::string_view, 4> kProperties{"ID", "name", "accuracy",
                                                               "geometry"};

  QLRuleFence(std::string id, std::string name, int accuracy,
              std::shared_ptr<const QLGeometry> geometry)
      : id_(std::move(id)),
        name_(std::move(name)),
        accuracy_(accuracy),
        geometry_(std::move(geometry)) {}

  std::optional<std::string> ID() const override { return id_; }
  int accuracy() const override { return accuracy_; }
  const std::string& name() const override { return name_; }
  // Never null for a fence of a rule set; a fence read without a shape holds nullptr.
  const std::shared_ptr<const QLGeometry>& geometry() const { return geometry_; }

  const std::optional<Location>& triggerLocation() const { return triggerLocation_; }
  void setTriggerLocation(std::optional<Location> location) {
    triggerLocation_ = std::move(location);
  }

  friend struct QLRuleModelNotation;  // reads and writes the notation properties
 private:
  std::string id_;
  std::string name_;
  int accuracy_;
  std::shared_ptr<const QLGeometry> geometry_;
  std::optional<Location> triggerLocation_;
};

}  // namespace zanthe
