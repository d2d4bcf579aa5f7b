// QLAbstractSensor: what the platform sensors share: a name for log lines, the enabled flag, and
// the enablement access through which others keep the sensor running.
//
//   auto token = sensor->access().requireEnablement();   // startSensor(), for the first token
//   sensor->access().releaseRequirement(token);          // stopSensor(), after the last one
//   log(sensor->description());                          // "QLUIKitBatterySensor (enabled)"
//
// A subclass implements startSensor and stopSensor and begins each with `switchEnabled`, which
// answers whether the flag changed, so that starting a running sensor (or stopping a stopped one)
// does nothing. setEnabled(true) is startSensor(), setEnabled(false) stopSensor().
//
// Threads: the flag is atomic, so a subclass may read `enabled()` under its own lock; starts and
// stops are not serialised here: a subclass started and stopped from several threads at once
// guards its work with its own lock. The enablement access guards its tokens itself.
#pragma once

#include <atomic>
#include <string>
#include <utility>

#include "legacy/engine/QLPAbstractSensor_Implementation.hpp"
#include "legacy/engine/QLPEnableable.hpp"
#include "legacy/engine/QLRequirement.hpp"
#include "legacy/interfaces/QLPRequisitionable.hpp"

namespace zanthe {

class QLAbstractSensor : public QLPEnableable, public QLPAbstractSensor_Implementation {
 public:
  QLAbstractSensor(const QLAbstractSensor&) = delete;
  QLAbstractSensor& operator=(const QLAbstractSensor&) = delete;

  const std::string& name() const { return name_; }
  // The name and the state, for log lines.
  std::string description() const;

  bool enabled() const final { return enabled_.load(); }
  void setEnabled(bool enabled) final;

  // Tokens taken here keep the sensor enabled while any is held. A sensor whose wishes carry a
  // value (an interval, an accuracy) answers its own requirement instead, which does the same.
  virtual QLPRequisitionable& access() { return enablementAccess_; }

 protected:
  explicit QLAbstractSensor(std::string name) : name_(std::move(name)) {}

  // Sets the flag; true when it was the other way before.
  bool switchEnabled(bool enabled) { return enabled_.exchange(enabled) != enabled; }

 private:
  const std::string name_;
  std::atomic<bool> enabled_{false};
  QLRequirement enablementAccess_{*this};
};

}  // namespace zanthe
