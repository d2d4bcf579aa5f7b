// QLPLocationManagerSource: how the newer layer reads the public location manager of the older
// layer. The older layer implements it on its manager and registers that with the application
// state sources (events/AppStateSources.hpp) once the manager exists.
#pragma once

namespace zanthe {

class QLPLocationManagerSource {
 public:
  virtual ~QLPLocationManagerSource() = default;

  // The platform's location authorization status as the manager sees it: raw values 0 to 4.
  // Thread-safe.
  virtual int authorizationStatusRawValue() const = 0;
};

}  // namespace zanthe
