/*
 * Holds one stamp and compares it with a fresh reading of the time source on each query; without a
 * stamp, no reading.
 */
#include "signal_processing/fence_tracker/GpsGradeWindow.hpp"

#include <utility>

#include "platform/Clock.hpp"

namespace zanthe {

GpsGradeWindow::GpsGradeWindow(DateGenerator now)
    : now_(now ? std::move(now) : DateGenerator([] { return Clock::system().now(); })) {}

void GpsGradeWindow::open() {
  openedAt_ = now_();
}

bool GpsGradeWindow::isOpen() const {
  return openedAt_ && now_().timeIntervalSince(*openedAt_) <= kDuration;
}

}  // namespace zanthe
