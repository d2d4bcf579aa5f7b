// QLGeoProcessor: the bounding box of a set of shapes, or of objects that carry a shape.
//
//   QLBoundingBox all = QLGeoProcessor::boundingBoxForSpatialObjects(fences);
//
// The box covers the bounding boxes of every shape; with no shape it is the empty box at the
// origin (north, west, south and east 0), which is `valid` but covers only that point.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "legacy/rules/QLRuleFence.hpp"
#include "legacy/rules/geometry/QLBoundingBox.hpp"
#include "legacy/rules/geometry/QLGeometryCollection.hpp"

namespace zanthe {

class QLGeoProcessor {
 public:
  template <class Object>
  using QLGeometryAdapter = std::function<const QLGeometry*(const Object&)>;

  template <class Object>
  static QLBoundingBox boundingBoxForObjects(const std::vector<Object>& objects,
                                             const QLGeometryAdapter<Object>& adapter) {
    std::optional<QLBoundingBox> box;
    for (const Object& object : objects) {
      const QLGeometry* geometry = adapter(object);
      if (geometry == nullptr) continue;
      const QLBoundingBox b = geometry->boundingBox();
      box = box ? box->unionedWith(b) : b;
    }
    return box.value_or(QLBoundingBox());
  }

  static QLBoundingBox boundingBoxForGeometries(const std::vector<QLGeometryPtr>& geometries) {
    return boundingBoxForObjects<QLGeometryPtr>(geometries,
                                                [](const QLGeometryPtr& g) { return g.get(); });
  }

  static QLBoundingBox boundingBoxForSpatialObjects(
      const std::vector<std::shared_ptr<QLRuleFence>>& fences) {
    return boundingBoxForObjects<std::shared_ptr<QLRuleFence>>(
        fences,
        [](const std::shared_ptr<QLRuleFence>& f) { return f ? f->geometry().get() : nullptr; });
  }
};

}  // namespace zanthe
