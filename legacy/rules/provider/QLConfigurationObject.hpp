// QLConfigurationObject: a device configuration record (QLDeviceConfiguration and its three
// sub-objects, plain records of interfaces) held as an object of the notation, so that the
// rules response the product API sends carries the application's device configuration with its
// rule set.
//
//   auto registry = QLRuleModelNotation::typeRegistry();  // registers these classes too
//   auto object = std::make_shared<QLDeviceConfigurationObject>(QLDeviceConfiguration{
//       .triggerEngine = "QL", .telemetry = QLTelemetryConfiguration{.telemetryLoggingEnabled =
//       true}});
//
// Each record is written under its own notation name ("QLDeviceConfiguration",
// "QLAccuracySuppressionConfiguration", "QLTelemetryConfiguration",
// "QLStarvationDetectorConfiguration"; the peer's names come through the class maps), every field
// a property of the field's name. An absent value is written as null and read back absent; a key
// the notation does not carry stays absent. A value of the wrong kind (a text where a number
// belongs, a fraction for a count, a sub-object of another class, a blacklist entry that is no
// text) fails the whole read with a type-mismatch error, so a broken configuration never reaches
// the engine half-read. Values of the right kind that are out of range are the importer's to
// refuse (core/context/DeviceConfigurationImport.hpp).
//
// Objects compare by value (deep comparison asks `isDeepEqual`). Not safe for concurrent change:
// one is made while a notation is read or written and then only read.
#pragma once

#include <string_view>
#include <utility>

#include "legacy/infrastructure/notation/QLTypeRegistry.hpp"
#include "interfaces/QLDeviceConfiguration.hpp"

namespace zanthe {

template <class Record>
inline constexpr std::string_view kQLConfigurationClassName = "";
template <>
inline constexpr std::string_view kQLConfigurationClassName<QLDeviceConfiguration> =
    "QLDeviceConfiguration";
template <>
inline constexpr std::string_view kQLConfigurationClassName<QLAccuracySuppressionConfiguration> =
    "QLAccuracySuppressionConfiguration";
template <>
inline constexpr std::string_view kQLConfigurationClassName<QLTelemetryConfiguration> =
    "QLTelemetryConfiguration";
template <>
inline constexpr std::string_view kQLConfigurationClassName<QLStarvationDetectorConfiguration> =
    "QLStarvationDetectorConfiguration";

template <class Record>
class QLConfigurationObject final : public QLObject, public QLPDeepComparison {
 public:
  static constexpr std::string_view kClassName = kQLConfigurationClassName<Record>;

  QLConfigurationObject() = default;
  explicit QLConfigurationObject(Record value) : record(std::move(value)) {}

  std::string_view className() const override { return kClassName; }
  bool isEqual(const QLObject& other) const override { return isDeepEqual(other); }
  bool isDeepEqual(const QLObject& other) const override {
    const auto* same = dynamic_cast<const QLConfigurationObject*>(&other);
    return same != nullptr && same->record == record;
  }

  Record record;
};

using QLDeviceConfigurationObject = QLConfigurationObject<QLDeviceConfiguration>;
using QLAccuracySuppressionConfigurationObject =
    QLConfigurationObject<QLAccuracySuppressionConfiguration>;
using QLTelemetryConfigurationObject = QLConfigurationObject<QLTelemetryConfiguration>;
using QLStarvationDetectorConfigurationObject =
    QLConfigurationObject<QLStarvationDetectorConfiguration>;

// Adds the four configuration classes and "QLRulesResponse" (its "configuration" and "rulesSet")
// to `builder`; QLRuleModelNotation::registerClasses calls it with the rule model's classes.
void QLRegisterConfigurationClasses(QLTypeRegistry::Builder& builder);

}  // namespace zanthe
