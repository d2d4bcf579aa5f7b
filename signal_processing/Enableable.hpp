// Enableable: a node the graph can switch on and off.
//
//   node.setIsEnabled(true);
//   if (node.isEnabled()) { ... }
#pragma once

namespace zanthe {

class Enableable {
 public:
  virtual ~Enableable() = default;
  virtual bool isEnabled() const = 0;
  virtual void setIsEnabled(bool enabled) = 0;
};

}  // namespace zanthe
