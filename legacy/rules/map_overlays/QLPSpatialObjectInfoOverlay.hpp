// QLPSpatialObjectInfoOverlay: a map overlay that stands for one fence or beacon of a rule set,
// and can say which (the record the host also sees).
//
//   if (auto* standsFor = dynamic_cast<const QLPSpatialObjectInfoOverlay*>(overlay.get()))
//     log(standsFor->spatialObjectInfo()->name());
#pragma once

#include <memory>

#include "legacy/rules/QLPSpatialObjectInfo.hpp"

namespace zanthe {

class QLPSpatialObjectInfoOverlay {
 public:
  virtual ~QLPSpatialObjectInfoOverlay() = default;
  virtual std::shared_ptr<const QLPSpatialObjectInfo> spatialObjectInfo() const = 0;
};

// Whether `overlay` stands for `object`: the same record, or records of the same identifier.
bool QLOverlayStandsFor(const QLPSpatialObjectInfoOverlay& overlay,
                        const QLPSpatialObjectInfo& object);

}  // namespace zanthe
