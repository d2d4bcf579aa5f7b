// The least distance between two outlines, measured as the edges of each against the vertices of
// the other. The running minimum starts negative (nothing measured) and is never replaced by 0;
// each walk stops once it reaches kQLEpsilon, and the second pass runs regardless.
#pragma once

#include "legacy/rules/geometry/QLGeometryFunctions.hpp"

namespace zanthe::internal {

template <class EdgesA, class VerticesB, class EdgesB, class VerticesA>
double twoPassDistance(EdgesA&& edgesOfA, VerticesB&& verticesOfB, EdgesB&& edgesOfB,
                       VerticesA&& verticesOfA) {
  double m = -1;
  const auto pass = [&m](auto& edges, auto& vertices) {
    edges([&](const QLPoint& start, const QLPoint& end, bool& stopEdges) {
      vertices([&](const QLPoint& v, bool& stopVertices) {
        const double d = QLSegmentDistanceToPoint(start, end, v);
        if (m < 0 || d < m) m = d;
        stopVertices = m <= kQLEpsilon;
      });
      stopEdges = m >= 0 && m <= kQLEpsilon;
    });
  };
  pass(edgesOfA, verticesOfB);
  pass(edgesOfB, verticesOfA);
  return m;
}

}  // namespace zanthe::internal
