// QLZoneJustTriggered: a zone that triggered recently and stays quiet until its expiry date, as
// the rule evaluator keeps it in memory and the store keeps it in a row.
//
//   QLZoneJustTriggered recent{.zoneId = id.toString(), .expiryDate = now.adding(600)};
//
// A plain value; copy it freely across threads.
#pragma once

#include <string>

#include "platform/Date.hpp"

namespace zanthe {

struct QLZoneJustTriggered {
  std::string zoneId;  // a UUID in text form
  Date expiryDate;
};

}  // namespace zanthe
