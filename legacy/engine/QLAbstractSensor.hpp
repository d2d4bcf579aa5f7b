// QLAbstractSensor: what the platform sensors share: a name for log lines, the enabled flag, and
// enabled meaning started.
//
//   sensor->setEnabled(true);        // startSensor()
//   log(sensor->description());      // "QLUIKitBatterySensor (enabled)"
//
// A subclass implements startSensor and stopSensor and begins each with `switchEnabled`, which
// answers whether the flag changed, so that starting a running sensor (or stopping a stopped one)
// does nothing. setEnabled(true) is startSensor(), setEnabled(false) stopSensor().
//
// Enablement tokens: a sensor others keep running by plain tokens also derives from
// QLEnablementAccess, whose requirement switches this same flag (QLPEnableable is a virtual base
// of both, so there is one enabled state); a sensor whose tokens carry a wish (an interval)
// answers its own wish requirement instead. Either way a sensor has one requirement.
//
//   class Sensor final : public QLAbstractSensor, public QLEnablementAccess { ... };
//   auto token = sensor->requireEnablement();   // startSensor(), for the first token
//   sensor->releaseRequirement(token);          // stopSensor(), after the last one
//
// Threads: the flag is atomic, so a subclass may read `enabled()` under its own lock; starts and
// stops are not serialised here: a subclass started and stopped from several threads at once
// guards its work with its own lock. The requirement guards its tokens itself.
#pragma once

#include <atomic>
#include <string>
#include <utility>

#include "legacy/engine/QLPAbstractSensor_Implementation.hpp"
#include "interfaces/QLPEnableable.hpp"

namespace zanthe {

class QLAbstractSensor : public virtual QLPEnableable, public QLPAbstractSensor_Implementation {
 public:
  QLAbstractSensor(const QLAbstractSensor&) = delete;
  QLAbstractSensor& operator=(const QLAbstractSensor&) = delete;

  const std::string& name() const { return name_; }
  // The name and the state, for log lines.
  std::string description() const;

  bool enabled() const final { return enabled_.load(); }
  void setEnabled(bool enabled) final;

 protected:
  explicit QLAbstractSensor(std::string name) : name_(std::move(name)) {}

  // Sets the flag; true when it was the other way before.
  bool switchEnabled(bool enabled) { return enabled_.exchange(enabled) != enabled; }

 private:
  const std::string name_;
  std::atomic<bool> enabled_{false};
};

}  // namespace zanthe
