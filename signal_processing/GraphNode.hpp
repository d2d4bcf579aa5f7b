// GraphNode: the common face of every node of the signal graph; its name appears in the node's
// log lines.
//
//   class GpsDetector : public GraphNode { const std::string& name() const override; ... };
//   logger.info(node.name() + " switched on");
//
// Nodes are owned by the graph and touched only on the graph's serial executor; none of them
// locks.
#pragma once

#include <string>

namespace zanthe {

class GraphNode {
 public:
  virtual ~GraphNode() = default;
  virtual const std::string& name() const = 0;
};

}  // namespace zanthe
