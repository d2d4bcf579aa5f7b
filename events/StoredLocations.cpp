#include "events/StoredLocations.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "events/EventsError.hpp"

namespace zanthe {
namespace {

using Field = double Location::*;

// Stored member names, in writing order. The latitude and longitude live in the coordinate and
// are handled beside these.
constexpr std::array<std::pair<const char*, Field>, 7> kFields = {{
    {"altitude", &Location::altitude},
    {"horizontalAccuracy", &Location::horizontalAccuracy},
    {"verticalAccuracy", &Location::verticalAccuracy},
    {"course", &Location::course},
    {"speed", &Location::speed},
    {"courseAccuracy", &Location::courseAccuracy},
    {"speedAccuracy", &Location::speedAccuracy},
}};

// A double from the stored object; JSON has no NaN or infinity, so those are kept as text.
json::Value number(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return value;
}

std::optional<double> readNumber(const json::Value& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    const auto& text = it->get_ref<const std::string&>();
    if (text == "nan") return std::nan("");
    if (text == "inf") return std::numeric_limits<double>::infinity();
    if (text == "-inf") return -std::numeric_limits<double>::infinity();
  }
  return std::nullopt;
}

}  // namespace

json::Value storedLocations(const std::vector<Location>& locations) {
  json::Value out = json::Value::array();
  for (const auto& location : locations) {
    json::Value item = json::Value::object();
    item["latitude"] = number(location.coordinate.latitude);
    item["longitude"] = number(location.coordinate.longitude);
    for (const auto& [key, field] : kFields) {
      item[key] = number(location.*field);
    }
    item["timestamp"] = number(location.timestamp.secondsSinceReferenceDate);
    if (location.floor) item["floor"] = *location.floor;
    out.push_back(std::move(item));
  }
  return out;
}

std::expected<std::vector<Location>, Error> locationsFromStored(const json::Value& stored) {
  const auto bad = [] {
    return std::unexpected(toError(EventsError::malformedValue, "locations"));
  };
  if (!stored.is_array()) return bad();
  std::vector<Location> locations;
  locations.reserve(stored.size());
  for (const auto& item : stored) {
    if (!item.is_object()) return bad();
    Location location;
    auto latitude = readNumber(item, "latitude");
    auto longitude = readNumber(item, "longitude");
    auto timestamp = readNumber(item, "timestamp");
    if (!latitude || !longitude || !timestamp) return bad();
    location.coordinate = {*latitude, *longitude};
    location.timestamp = Date{*timestamp};
    for (const auto& [key, field] : kFields) {
      auto value = readNumber(item, key);
      if (!value) return bad();
      location.*field = *value;
    }
    if (auto floor = item.find("floor"); floor != item.end()) {
      if (!floor->is_number_integer()) return bad();
      location.floor = floor->get<int>();
    }
    locations.push_back(location);
  }
  return locations;
}

}  // namespace zanthe
