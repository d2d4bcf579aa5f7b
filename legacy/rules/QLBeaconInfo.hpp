// QLBeaconInfo: the information record of a beacon: identifier, name, description and its
// identity as the platform ranges it (proximity UUID, major, minor).
//
//   const auto info = QLBeaconInfo::infoForBeacon(*beacon);
//   info->summary();  // "beacon F7826DA6-4FA2-4E98-8024-BC5B71E0893E 1.7"
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "legacy/rules/QLBeacon.hpp"
#include "legacy/rules/QLPSpatialObjectInfo.hpp"

namespace zanthe {

class QLBeaconInfo final : public QLPSpatialObjectInfo {
 public:
  QLBeaconInfo(std::optional<std::string> id, std::string name, std::string uuid,
               std::int64_t major, std::int64_t minor)
      : id_(std::move(id)),
        name_(std::move(name)),
        uuid_(std::move(uuid)),
        major_(major),
        minor_(minor) {}
  static std::shared_ptr<const QLBeaconInfo> infoForBeacon(const QLBeacon& beacon);

  const std::optional<std::string>& ID() const override { return id_; }
  const std::string& name() const override { return name_; }
  const std::string& description() const override { return description_; }
  const std::shared_ptr<const QLGeometry>& geometry() const override { return geometry_; }
  const std::string& uuid() const { return uuid_; }
  std::int64_t major() const { return major_; }
  std::int64_t minor() const { return minor_; }
  // "beacon UUID MAJOR.MINOR".
  std::string summary() const override;

 private:
  std::optional<std::string> id_;
  std::string name_;
  std::string description_;
  std::string uuid_;
  std::int64_t major_;
  std::int64_t minor_;
  std::shared_ptr<const QLGeometry> geometry_;  // always null
};

}  // namespace zanthe
