// Location record: the JSON object of one platform location sample, as trigger events and
// telemetry carry it. Encoding only; there is no decoding of this form.
//
//   json::Value record = encodeLocationRecord(location);
//   record["time"];  // "2020-05-01T12:00:00.000Z"
//
// The eight keys are always written in the order of `LocationDetailsKey`, each number as the
// sample reports it: the platform's -1 markers for an invalid accuracy, course or speed included.
#pragma once

#include <string_view>

#include "platform/Json.hpp"
#include "platform/Location.hpp"

namespace zanthe {

enum class LocationDetailsKey {
  longitude,
  latitude,
  altitude,
  verticalAccuracy,
  horizontalAccuracy,
  bearing,  // the course, degrees clockwise from true north
  speed,
  time  // the timestamp as UTC text with milliseconds
};

std::string_view toString(LocationDetailsKey key);

json::Value encodeLocationRecord(const Location& location);

}  // namespace zanthe
