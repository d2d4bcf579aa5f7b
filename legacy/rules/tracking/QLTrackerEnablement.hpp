// QLTrackerEnablement: a tracker's on/off state together with the requirement tokens it holds on
// its sensors while on, so that a sensor runs exactly while some tracker (or other party) needs it.
//
//   QLTrackerEnablement enablement({locationSensor, beaconSensor});  // QLPRequisitionable each
//   enablement.setEnabled(true);    // one token on each sensor
//   enablement.setEnabled(false);   // every token given back
//
// A null sensor is skipped (its token stays null). Repeating the current state changes nothing,
// and the tokens still held when the object goes are given back then.
// Thread-safe: `mutex_` guards the state and the tokens and is held while the sensors are
// required and released, so the sensors see the switches in call order; a sensor must not call
// back into this object from requireEnablement or releaseRequirement.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "interfaces/QLPRequisitionable.hpp"

namespace zanthe {

class QLTrackerEnablement {
 public:
  explicit QLTrackerEnablement(std::vector<std::shared_ptr<QLPRequisitionable>> sensors);
  ~QLTrackerEnablement();
  QLTrackerEnablement(const QLTrackerEnablement&) = delete;
  QLTrackerEnablement& operator=(const QLTrackerEnablement&) = delete;

  bool enabled() const;
  void setEnabled(bool enabled);
  // While on, gives back the token on sensor `index` and takes a new one, so that a sensor
  // switched off by someone else runs again when this was its only requirement. Off, nothing.
  void renew(std::size_t index);
  // The token held on sensor `index`; null while off, or for a sensor not given.
  std::shared_ptr<QLRequirementToken> token(std::size_t index) const;

 private:
  void releaseLocked();

  const std::vector<std::shared_ptr<QLPRequisitionable>> sensors_;
  mutable std::mutex mutex_;  // guards enabled_ and tokens_
  bool enabled_ = false;
  std::vector<std::shared_ptr<QLRequirementToken>> tokens_;  // one per sensor while on
};

}  // namespace zanthe
