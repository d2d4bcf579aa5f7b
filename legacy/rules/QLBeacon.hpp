// QLBeacon: a beacon of a rule set, told apart by its proximity UUID, major and minor numbers.
//
//   auto beacon = std::make_shared<QLBeacon>("b-1", "Door", "F7826DA6-4FA2-4E98-8024-BC5B71E0893E",
//                                            1, 7);
//   beacon->valid();  // true
//
// Immutable once made.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "legacy/rules/QLPSpatialObject.hpp"
#include "legacy/rules/objects/QLObject.hpp"

namespace zanthe {

class QLBeacon final : public QLClass<QLBeacon>, public QLPSpatialObject, public QLPValidatable {
 public:
  static constexpr std::string_view kClassName = "QLBeacon";
  static constexpr std::array<std::string_view, 5> kProperties{"ID", "name", "uuid", "major",
                                                               "minor"};

  QLBeacon(std::string id, std::string name, std::string uuid, std::int64_t major,
           std::int64_t minor)
      : id_(std::move(id)),
        name_(std::move(name)),
        uuid_(std::move(uuid)),
        major_(major),
        minor_(minor) {}

  std::optional<std::string> ID() const override { return id_; }
  const std::string& name() const override { return name_; }
  const std::string& uuid() const { return uuid_; }
  std::int64_t major() const { return major_; }
  std::int64_t minor() const { return minor_; }

  // A UUID in its 8-4-4-4-12 hexadecimal text, and major and minor numbers of 0 to 65535.
  bool valid() const override;

  friend struct QLRuleModelNotation;  // reads and writes the notation properties
 private:
  std::string id_;
  std::string name_;
  std::string uuid_;
  std::int64_t major_;
  std::int64_t minor_;
};

}  // namespace zanthe
