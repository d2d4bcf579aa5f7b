// QLDeviceMapAnnotation: the map annotation that follows the device. A position source calls
// `positionDidChange` from any thread; the annotation's coordinate changes later, on the main
// queue, in the order of the calls.
//
//   auto annotation = QLDeviceMapAnnotation::create();
//   source.onPosition([annotation](auto position) { annotation->positionDidChange(position); });
//
// The queued change holds the annotation and the position, so both live until it has run; the
// position is asked for its coordinate only then. Owner of the coordinate: the main queue (read
// it there).
#pragma once

#include <memory>
#include <string>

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

  // REQUIRES: on the main queue.
  LocationCoordinate2D coordinate() const { return coordinate_; }
  void setCoordinate(LocationCoordinate2D coordinate) { coordinate_ = coordinate; }
  std::string title() const { return kTitle; }

  // From any thread. A null position is ignored.
  void positionDidChange(std::shared_ptr<const QLPDevicePosition> position);

 private:
  explicit QLDeviceMapAnnotation(std::shared_ptr<Executor> mainQueue);

  const std::shared_ptr<Executor> mainQueue_;
  LocationCoordinate2D coordinate_;
};

}  // namespace zanthe
