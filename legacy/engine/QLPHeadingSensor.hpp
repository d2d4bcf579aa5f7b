// QLPHeadingSensor: a source of compass headings (the platform's, or a remote host's).
//
//   auto token = device->headingSensor()->heading().addObserver(true, onHeading);
#pragma once

#include <optional>

#include "interfaces/QLObservableProperty.hpp"
#include "platform/Location.hpp"

namespace zanthe {

class QLPHeadingSensor {
 public:
  virtual ~QLPHeadingSensor() = default;
  // Empty until the first heading.
  virtual QLObservableProperty<std::optional<Heading>>& heading() = 0;
};

}  // namespace zanthe
