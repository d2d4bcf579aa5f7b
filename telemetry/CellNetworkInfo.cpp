/*
 * Takes a snapshot of the carrier and radio technology from the given source, and writes such a
 * snapshot as a JSON object with absent optional fields omitted.
 */
#include "telemetry/CellNetworkInfo.hpp"

#include <cctype>

namespace zanthe {

std::optional<CellNetworkInfo> CellNetworkInfo::current(const NetworkInfoSource& source) {
  const auto carrier = source.subscriberCellularProvider();
  if (!carrier) return std::nullopt;
  CellNetworkInfo info;
  if (const auto technology = source.currentRadioAccessTechnology()) {
    info.radio = radioName(*technology);
  }
  info.mcc = carrier->mobileCountryCode;
  info.mnc = carrier->mobileNetworkCode;
  info.country = carrier->isoCountryCode;
  info.name = carrier->carrierName.value_or(kUnknownName);
  return info;
}

// Looks for the prefix at each position and skips it whole, so "CTRadioAccessTechnologyLTE" gives
// "lte"; empty input gives an empty string.
std::string CellNetworkInfo::radioName(std::string_view technology) {
  std::string text;
  for (std::size_t i = 0; i < technology.size();) {
    if (technology.substr(i).starts_with(kRadioPrefix)) {
      i += kRadioPrefix.size();
      continue;
    }
    // A plain char can be negative, which tolower does not accept in general, hence the cast to
    // unsigned char.
    text.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(technology[i]))));
    ++i;
  }
  return text;
}

json::Value CellNetworkInfo::encode() const {
  json::KeyedEncoder out;
  out.encodeIfPresent(kMccKey, mcc)
      .encodeIfPresent(kMncKey, mnc)
      .encode(kNameKey, name)
      .encodeIfPresent(kRadioKey, radio)
      .encodeIfPresent(kCountryKey, country);
  return std::move(out).value();
}

}  // namespace zanthe
