#include "core/context/LocationRecord.hpp"

#include <string>

namespace zanthe {

std::string_view toString(LocationDetailsKey key) {
  switch (key) {
    case LocationDetailsKey::longitude:
      return "longitude";
    case LocationDetailsKey::latitude:
      return "latitude";
    case LocationDetailsKey::altitude:
      return "altitude";
    case LocationDetailsKey::verticalAccuracy:
      return "verticalAccuracy";
    case LocationDetailsKey::horizontalAccuracy:
      return "horizontalAccuracy";
    case LocationDetailsKey::bearing:
      return "bearing";
    case LocationDetailsKey::speed:
      return "speed";
    case LocationDetailsKey::time:
      return "time";
  }
  return "";
}

json::Value encodeLocationRecord(const Location& location) {
  json::Value record = json::Value::object();
  auto put = [&record](LocationDetailsKey key, json::Value value) {
    record[std::string(toString(key))] = std::move(value);
  };
  put(LocationDetailsKey::longitude, location.coordinate.longitude);
  put(LocationDetailsKey::latitude, location.coordinate.latitude);
  put(LocationDetailsKey::altitude, location.altitude);
  put(LocationDetailsKey::verticalAccuracy, location.verticalAccuracy);
  put(LocationDetailsKey::horizontalAccuracy, location.horizontalAccuracy);
  put(LocationDetailsKey::bearing, location.course);
  put(LocationDetailsKey::speed, location.speed);
  put(LocationDetailsKey::time, location.timestamp.utcText());
  return record;
}

}  // namespace zanthe
