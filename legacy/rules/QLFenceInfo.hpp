// QLFenceInfo: the information record of a fence: identifier, name, description, accuracy class
// and shape (shared with the fence, immutable).
//
//   const auto info = QLFenceInfo::infoForFence(*fence);
//   info->summary();  // "circle 50.000000,10.000000 radius 100.0 m"
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "legacy/rules/QLPSpatialObjectInfo.hpp"
#include "legacy/rules/QLRuleFence.hpp"

namespace zanthe {

class QLFenceInfo final : public QLPSpatialObjectInfo {
 public:
  QLFenceInfo(std::optional<std::string> id, std::string name, int accuracy,
              std::shared_ptr<const QLGeometry> geometry)
      : id_(std::move(id)),
        name_(std::move(name)),
        accuracy_(accuracy),
        geometry_(std::move(geometry)) {}
  static std::shared_ptr<const QLFenceInfo> infoForFence(const QLRuleFence& fence);

  const std::optional<std::string>& ID() const override { return id_; }
  const std::string& name() const override { return name_; }
  const std::string& description() const override { return description_; }
  const std::shared_ptr<const QLGeometry>& geometry() const override { return geometry_; }
  int accuracy() const { return accuracy_; }
  // "circle LAT,LON radius R m", "polygon of N vertices around LAT,LON", "line of N vertices",
  // "point LAT,LON", "box LAT,LON to LAT,LON" (south-west to north-east), "no shape".
  std::string summary() const override;

 private:
  std::optional<std::string> id_;
  std::string name_;
  std::string description_;
  int accuracy_;
  std::shared_ptr<const QLGeometry> geometry_;
};

}  // namespace zanthe
