#include "core/context/LocationRecord.hpp"

#include <gtest/gtest.h>

namespace zanthe {
namespace {

TEST(LocationRecordTest, WritesEveryKeyInOrderWithInvalidMarkersKept) {
  Location location;
  location.coordinate = {52.5, 13.25};
  location.altitude = 34.5;
  location.horizontalAccuracy = 65;
  location.verticalAccuracy = -1;
  location.course = -1;
  location.speed = 1.5;
  location.timestamp = *Date::fromUtcText("2020-05-01T12:00:00.000Z");
  EXPECT_EQ(json::encodeText(encodeLocationRecord(location)),
            R"({"longitude":13.25,"latitude":52.5,"altitude":34.5,"verticalAccuracy":-1.0,)"
            R"("horizontalAccuracy":65.0,"bearing":-1.0,"speed":1.5,)"
            R"("time":"2020-05-01T12:00:00.000Z"})");
}

TEST(LocationRecordTest, TimeKeepsMillisecondsTruncated) {
  Location location;
  location.timestamp = Date::fromUnixTime(1554114030.1239);
  EXPECT_EQ(encodeLocationRecord(location)["time"], "2019-04-01T10:20:30.123Z");
}

}  // namespace
}  // namespace zanthe
