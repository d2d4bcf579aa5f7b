// ScopedTimeZone: sets the process's time zone (TZ, then tzset) for the life of the guard and puts
// back what was there before, so one test case's zone never leaks into the next.
//
//   ScopedTimeZone berlin("Europe/Berlin");
//   LocalTime::secondsFromGmt(summerDate);  // 7200
//
// The time zone is process-wide: use it where no other thread reads local time meanwhile.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace zanthe {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ScopedTimeZone() {
    if (previous_) {
      ::setenv("TZ", previous_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace zanthe
