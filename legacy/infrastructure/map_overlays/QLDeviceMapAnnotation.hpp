// QLDeviceMapAnnotation: the map annotation that follows the device. A position source calls
// `positionDidChange` from any thread; the annotation's coordinate changes later, on the main
// queue, in the order of the calls.
//
//   auto annotation = QLDeviceMapAnnotation::create();
//   source.onPosition([annotation](auto position) { annotation->positionDidChange(position); });
//
// Or let it follow a location property (the location sensor's):
//
//   annotation->startTrackingDeviceLocation(sensor.location());  // on the main queue
//   annotation->stopTrackingDeviceLocation();
//
// The queued change holds the annotation and the position, so both live until it has run; the
// position is asked for its coordinate only then. Owner of the coordinate and of the tracking
// (`positionObservation`): the main queue (read and change them there).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "interfaces/QLObservableProperty.hpp"
#include "platform/Executor.hpp"
#include "platform/Location.hpp"

namespace zanthe {

// A device position as the position source hands it over.
class QLPDevicePosition {
 public:
  virtual ~QLPDevicePosition() = default;
  virtual LocationCoordinate2D coordinate() const = 0;
};

class QLDeviceMapAnnotation : public std::enable_shared_from_this<QLDeviceMapAnnotation> {
 public:
  static constexpr const char* kTitle = "Device";

  // `mainQueue` defaults to the host's main queue.
  static std::shared_ptr<QLDeviceMapAnnotation> create(
      std::shared_ptr<Executor> mainQueue = nullptr);

  // Ends the tracking, if any.
  ~QLDeviceMapAnnotation();

  // REQUIRES: on the main queue.
  LocationCoordinate2D coordinate() const { return coordinate_; }
  void setCoordinate(LocationCoordinate2D coordinate) {
    coordinate_ = coordinate;
    hasPosition_ = true;
  }
  std::string title() const { return kTitle; }
  // The coordinate as "LAT, LON" (six decimals); empty before the first position.
  std::string subtitle() const;

  // From any thread. A null position is ignored.
  void positionDidChange(std::shared_ptr<const QLPDevicePosition> position);

  // Follows `location` from its current value on: each assignment of a location becomes a
  // position change (an empty one is ignored). Starting again first stops the tracking before.
  // REQUIRES: on the main queue; `location` outlives the tracking (stop before it goes).
  void startTrackingDeviceLocation(QLObservableProperty<std::optional<Location>>& location);
  // REQUIRES: on the main queue. Position changes already queued still land.
  void stopTrackingDeviceLocation();
  // The observation of the tracked property; null while not tracking.
  const std::shared_ptr<QLKVObservation>& positionObservation() const {
    return positionObservation_;
  }

 private:
  explicit QLDeviceMapAnnotation(std::shared_ptr<Executor> mainQueue);

  const std::shared_ptr<Executor> mainQueue_;
  LocationCoordinate2D coordinate_;
  bool hasPosition_ = false;
  QLObservableProperty<std::optional<Location>>* trackedLocation_ = nullptr;
  std::shared_ptr<QLKVObservation> positionObservation_;
};

}  // namespace zanthe
