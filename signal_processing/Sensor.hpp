// Sensor: marks the input nodes of the signal graph, each wrapping a source of the platform or of
// the older layer. It adds nothing to the two faces it joins.
//
//   class MotionSensor : public Sensor { ... };
//   std::vector<Sensor*> inputs{&motionSensor, &locationSensor};
#pragma once

#include "signal_processing/Enableable.hpp"
#include "signal_processing/GraphNode.hpp"

namespace zanthe {

class Sensor : public Enableable, public GraphNode {};

}  // namespace zanthe
