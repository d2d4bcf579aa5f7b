/*
 * Checks how long a GPS-grade window stays open, using a clock set by hand so that no test has to
 * wait. The window reads the time through the lambda it is given, so moving the clock between
 * open() and isOpen() is enough to age it.
 */
#include "signal_processing/fence_tracker/GpsGradeWindow.hpp"

#include <optional>

#include <gtest/gtest.h>

#include "testing/ManualClock.hpp"

namespace zanthe {
namespace {

TEST(GpsGradeWindowTest, OpenFromItsStampUntilTwentySecondsLaterInclusive) {
  struct Case {
    const char* name;
    std::optional<double> secondsAfterOpening;  // none: never opened
    bool closedAgain;
    bool expectedOpen;
  } cases[] = {
      {"never opened", std::nullopt, false, false},
      {"just opened", 0, false, true},
      {"19 s later", 19, false, true},
      {"exactly 20 s later", 20, false, true},
      {"20.5 s later", 20.5, false, false},
      {"clock moved back", -5, false, true},
      {"closed", 0, true, false},
  };
  for (const auto& c : cases) {
    ManualClock clock;
    GpsGradeWindow window([&] { return clock.now(); });
    if (c.secondsAfterOpening) {
      window.open();
      clock.setNow(clock.now().adding(*c.secondsAfterOpening));
    }
    if (c.closedAgain) window.close();
    EXPECT_EQ(window.isOpen(), c.expectedOpen) << c.name;
    // The stamp outlasts the open state: at 20.5 s isOpen() is false, yet openedAt() still has a
    // value until close() removes it.
    EXPECT_EQ(window.openedAt().has_value(), c.secondsAfterOpening && !c.closedAgain) << c.name;
  }
}

TEST(GpsGradeWindowTest, ReopeningRestartsTheWait) {
  ManualClock clock;
  GpsGradeWindow window([&] { return clock.now(); });
  window.open();
  clock.advance(15);
  window.open();
  clock.advance(15);
  // It is now 30 s since the first open() but 15 s since the second, so the second call must have
  // replaced the stamp.
  EXPECT_TRUE(window.isOpen());
  EXPECT_EQ(window.openedAt(), clock.now().adding(-15));
}

}  // namespace
}  // namespace zanthe
