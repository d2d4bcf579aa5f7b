// StoredLocations: the stored form of an event's location samples, the JSON array kept in the
// "locations" column. Unlike the wire form (encodeLocationRecord) it keeps every field at full
// precision, the time included, so a rebuilt event carries exactly the samples that were stored.
//
//   row.setLocations(storedLocations(event.locations()));
//   auto samples = locationsFromStored(*row.locations().value());  // error: not a location list
#pragma once

#include <expected>
#include <vector>

#include "platform/Error.hpp"
#include "platform/Json.hpp"
#include "platform/Location.hpp"

namespace zanthe {

json::Value storedLocations(const std::vector<Location>& locations);
std::expected<std::vector<Location>, Error> locationsFromStored(const json::Value& stored);

}  // namespace zanthe
