// GpsGradeWindow: the time during which GPS-grade accuracy is being waited for, from the moment it
// was last asked for or received until `kDuration` seconds later. Both fence trackers decide on
// it: the proxy keeps the older tracker's trigger accuracy strict while it is open, and the newer
// tracker lets a Wi-Fi-grade fix hit a high-accuracy fence only once it has closed.
//
//   GpsGradeWindow window([&] { return clock.now(); });
//   window.open();                 // GPS-grade accuracy asked for, or a GPS-grade fix
//   bool waiting = window.isOpen();  // true until 20 s later, the 20th second included
//
// Both ends are inclusive: at exactly `kDuration` after the stamp the window is still open. A stamp
// in the future (the clock moved back) keeps it open. Not thread-safe; owned by its tracker.
#pragma once

#include <functional>
#include <optional>

#include "platform/Date.hpp"

namespace zanthe {

class GpsGradeWindow {
 public:
  static constexpr double kDuration = 20.0;  // seconds

  using DateGenerator = std::function<Date()>;

  // `now` defaults to the system clock.
  explicit GpsGradeWindow(DateGenerator now = nullptr);

  // Stamps the current date: the window (re)starts.
  void open();
  // Forgets the stamp: the window is closed until the next `open`.
  void close() { openedAt_.reset(); }

  // When the window was last opened; none when it never was or was closed since.
  const std::optional<Date>& openedAt() const { return openedAt_; }
  // Whether a stamp is held and the current date is at most `kDuration` after it.
  bool isOpen() const;

 private:
  const DateGenerator now_;
  std::optional<Date> openedAt_;
};

}  // namespace zanthe
