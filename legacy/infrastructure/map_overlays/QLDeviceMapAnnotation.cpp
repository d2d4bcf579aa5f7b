#include "legacy/infrastructure/map_overlays/QLDeviceMapAnnotation.hpp"

#include <utility>

#include "platform/MainQueue.hpp"

namespace zanthe {

std::shared_ptr<QLDeviceMapAnnotation> QLDeviceMapAnnotation::create(
    std::shared_ptr<Executor> mainQueue) {
  if (!mainQueue) mainQueue = MainQueue::shared();
  return std::shared_ptr<QLDeviceMapAnnotation>(new QLDeviceMapAnnotation(std::move(mainQueue)));
}

QLDeviceMapAnnotation::QLDeviceMapAnnotation(std::shared_ptr<Executor> mainQueue)
    : mainQueue_(std::move(mainQueue)) {}

void QLDeviceMapAnnotation::positionDidChange(std::shared_ptr<const QLPDevicePosition> position) {
  if (!position) return;
  mainQueue_->async([self = shared_from_this(), position = std::move(position)] {
    self->setCoordinate(position->coordinate());
  });
}

}  // namespace zanthe
