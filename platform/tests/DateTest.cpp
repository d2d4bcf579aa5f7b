/*
 * Checks the conversion between dates and UTC text with milliseconds, including its rounding, its
 * range and the input it refuses.
 */
#include "platform/Date.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zanthe {
namespace {

// Milliseconds are cut towards the past, not towards zero, so -0.0001 becomes 23:59:59.999 of the
// day before 1970. Likewise -86400.9994 lies 0.6 ms after 23:59:59 and shows .000.
TEST(DateTest, UtcTextRoundTripsAndTruncatesMilliseconds) {
  struct Case {
    double unix;
    const char* text;
  } cases[] = {
      {978307200.0, "2001-01-01T00:00:00.000Z"},     {1588334400.0, "2020-05-01T12:00:00.000Z"},
      {1554114030.1239, "2019-04-01T10:20:30.123Z"}, {1554114030.9999, "2019-04-01T10:20:30.999Z"},
      {951782400.0, "2000-02-29T00:00:00.000Z"},     {-0.5, "1969-12-31T23:59:59.500Z"},
      {-0.998, "1969-12-31T23:59:59.002Z"},          {-0.0001, "1969-12-31T23:59:59.999Z"},
      {-86400.9994, "1969-12-30T23:59:59.000Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Date::fromUnixTime(c.unix).utcText(), c.text) << c.unix;
  }
  // Every millisecond of one second on each side of 1970, written as a decimal time, keeps its
  // own millisecond.
  for (int second : {-1, 1554114030}) {
    for (int ms = 0; ms < 1000; ++ms) {
      // Near 1554114030 a double has steps of about 0.00000024 seconds, so the sum can land just
      // below its millisecond, where a plain floor would print the one before.
      const std::string text = Date::fromUnixTime(second + ms / 1000.0).utcText();
      // The date, time and point take 20 characters, so the three millisecond digits start at
      // index 20.
      ASSERT_EQ(std::stoi(text.substr(20, 3)), ms) << second << " + " << ms << " ms";
    }
  }
  auto parsed = Date::fromUtcText("2019-04-01T10:20:30.123Z");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_NEAR(parsed->unixTime(), 1554114030.123, 1e-6);
  EXPECT_EQ(Date::fromUtcText("2020-05-01T12:00:00Z")->unixTime(), 1588334400.0);
}

// The limit matches a signed 64-bit count of milliseconds, about 9.22e18: 9.3e15 seconds exceed it
// and 9.2e15 still fit.
TEST(DateTest, DatesBeyondWholeMillisecondsHaveNoText) {
  const double kInfinity = std::numeric_limits<double>::infinity();
  for (double seconds : {std::numeric_limits<double>::quiet_NaN(), kInfinity, -kInfinity, 1e300,
                         -1e300, 9.3e15, -9.3e15}) {
    EXPECT_EQ(Date{seconds}.utcText(), "") << seconds;
  }
  EXPECT_EQ(Date{9.2e15}.utcText().substr(0, 10), "291538395-");  // still in range
}

TEST(DateTest, RejectsMalformedUtcText) {
  // Among these, 2019 has no 29 February, hour 24 is refused, and a fraction needs three digits,
  // although leaving it out is accepted above.
  for (const char* text :
       {"", "2019-04-01", "2019-04-01T10:20:30.123", "2019-13-01T10:20:30.123Z",
        "2019-02-29T10:20:30.123Z", "2019-04-01T24:00:00.000Z", "2019-04-01T10:20:30.123Zx",
        "2019-04-01 10:20:30.123Z", "2019-04-01T10:20:30.12Z"}) {
    EXPECT_FALSE(Date::fromUtcText(text).has_value()) << text;
  }
}

TEST(DateTest, ReferenceDateIsTwoThousandOne) {
  EXPECT_EQ(Date{}.utcText(), "2001-01-01T00:00:00.000Z");
  EXPECT_EQ(Date::fromUnixTime(1e9).timeIntervalSince(Date::fromUnixTime(1e9 - 5)), 5.0);
}

}  // namespace
}  // namespace zanthe
