// MapOverlayRenderer: draws one overlay into a MapDrawingContext, a tile of the map at a time.
//
//   renderer->setAlpha(0.8);
//   renderer->drawMapRect(tile, zoomScale, context);
//
// `drawMapRect` draws what of the overlay lies in `mapRect`, at `zoomScale` screen points per map
// point; a renderer may draw beyond the rectangle (the map clips). Owner of the renderer's
// settings (alpha and those of the kinds): a mutex of each renderer, so a map may draw its tiles
// on other threads while the main queue changes a colour; each draw reads the settings once.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "platform/MapDrawingContext.hpp"
#include "platform/MapOverlay.hpp"

namespace zanthe {

class MapOverlayRenderer {
 public:
  virtual ~MapOverlayRenderer() = default;

  const std::shared_ptr<const MapOverlay>& overlay() const { return overlay_; }

  // The opacity of everything the renderer draws, 0 to 1; 1 at first.
  double alpha() const {
    std::lock_guard lock(mutex_);
    return alpha_;
  }
  void setAlpha(double alpha) {
    std::lock_guard lock(mutex_);
    alpha_ = alpha;
  }

  // REQUIRES: zoomScale > 0.
  virtual void drawMapRect(const MapRect& mapRect, double zoomScale,
                           MapDrawingContext& context) const = 0;

 protected:
  explicit MapOverlayRenderer(std::shared_ptr<const MapOverlay> overlay)
      : overlay_(std::move(overlay)) {}

  // Guards alpha and the settings the kinds keep.
  mutable std::mutex mutex_;

 private:
  const std::shared_ptr<const MapOverlay> overlay_;
  double alpha_ = 1;
};

}  // namespace zanthe
