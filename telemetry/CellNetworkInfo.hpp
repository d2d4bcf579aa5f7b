// CellNetworkInfo: the subscriber's cellular carrier as telemetry reports it.
//
//   if (auto cell = CellNetworkInfo::current(*NetworkInfoSource::shared())) cell->encode();
//   // {"mcc":"262","mnc":"01","name":"Carrier","radio":"lte","country":"de"}
//
// Codes are copied as the system gives them; "name" is "Unknown" when the carrier has none. The
// radio is the system's technology identifier without the text "CTRadioAccessTechnology"
// (case-sensitive, wherever it stands), the rest in lower case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.hpp"
#include "platform/NetworkInfoSource.hpp"

namespace zanthe {

struct CellNetworkInfo {
  static constexpr const char* kMccKey = "mcc";
  static constexpr const char* kMncKey = "mnc";
  static constexpr const char* kNameKey = "name";
  static constexpr const char* kRadioKey = "radio";
  static constexpr const char* kCountryKey = "country";
  static constexpr const char* kUnknownName = "Unknown";
  static constexpr std::string_view kRadioPrefix = "CTRadioAccessTechnology";

  std::optional<std::string> mcc;
  std::optional<std::string> mnc;
  std::string name;
  std::optional<std::string> radio;
  std::optional<std::string> country;

  // Nothing when the system reports no subscriber carrier; then nothing else is asked.
  static std::optional<CellNetworkInfo> current(const NetworkInfoSource& source);
  // The radio text for a technology identifier.
  static std::string radioName(std::string_view technology);

  // Absent members are left out.
  json::Value encode() const;

  bool operator==(const CellNetworkInfo&) const = default;
};

}  // namespace zanthe
