// QLPEnableable: an object the engine switches on and off (a sensor, a tracker).
//
//   sensor->setEnabled(true);
//   if (sensor->enabled()) { ... }
#pragma once

namespace zanthe {

class QLPEnableable {
 public:
  virtual ~QLPEnableable() = default;
  virtual bool enabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
};

}  // namespace zanthe
