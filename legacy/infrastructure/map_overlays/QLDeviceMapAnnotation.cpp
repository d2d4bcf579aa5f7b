#include "legacy/infrastructure/map_overlays/QLDeviceMapAnnotation.hpp"

#include <fmt/format.h>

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

QLDeviceMapAnnotation::~QLDeviceMapAnnotation() {
  stopTrackingDeviceLocation();
}

void QLDeviceMapAnnotation::positionDidChange(std::shared_ptr<const QLPDevicePosition> position) {
  if (!position) return;
  mainQueue_->async([self = shared_from_this(), position = std::move(position)] {
    self->setCoordinate(position->coordinate());
  });
}

namespace {

class LocationPosition final : public QLPDevicePosition {
 public:
  explicit LocationPosition(const Location& location) : coordinate_(location.coordinate) {}
  LocationCoordinate2D coordinate() const override { return coordinate_; }

 private:
  LocationCoordinate2D coordinate_;
};

}  // namespace

std::string QLDeviceMapAnnotation::subtitle() const {
  if (!hasPosition_) return "";
  return fmt::format("{:.6f}, {:.6f}", coordinate_.latitude, coordinate_.longitude);
}

void QLDeviceMapAnnotation::startTrackingDeviceLocation(
    QLObservableProperty<std::optional<Location>>& location) {
  stopTrackingDeviceLocation();
  trackedLocation_ = &location;
  // Weak: the property's observer must not keep the annotation alive after the map lets it go.
  std::weak_ptr<QLDeviceMapAnnotation> weak = weak_from_this();
  positionObservation_ = location.addObserver(true, [weak](const auto&, const auto& now) {
    const auto self = weak.lock();
    if (self && now) self->positionDidChange(std::make_shared<const LocationPosition>(*now));
  });
}

void QLDeviceMapAnnotation::stopTrackingDeviceLocation() {
  if (trackedLocation_ != nullptr) trackedLocation_->removeBlockKVObservation(positionObservation_);
  trackedLocation_ = nullptr;
  positionObservation_.reset();
}

}  // namespace zanthe
