// QLRemoteBeaconSensor: a beacon sensor whose ranging rounds come from the remote host (wire name
// "beacon"). Each message is one round over every watched beacon:
//
//   {"sensor": "beacon", "values": {"beacons": [
//       {"uuid": "E2C56DB5-DFFB-48D2-B060-D0F5A71096E0", "major": 1, "minor": 2, "proximity": 2}]}}
//
// "uuid" is a UUID text, "major" and "minor" whole numbers from 0 to 65535, "proximity" the
// platform's number (0 unknown, 1 immediate, 2 near, 3 far). An entry outside those ranges is
// dropped with a log line and the rest of the round stands; a message without a "beacons" array
// is dropped whole. A watched beacon is detected when the round sees it at its required proximity
// or nearer (the platform sensor's rule), and loses its detection in a round that does not, or
// when it is no longer watched.
//
//   auto sensor = std::make_shared<QLRemoteBeaconSensor>();
//   sensor->monitoredBeaconRanges().set(ranges);        // set by the beacon tracker
//   sensor->detectedBeaconRanges().addObserver(false, onDetected);
//
// `detectedBeaconRanges` is assigned a newly built collection only when the detections change;
// a collection observers received is never changed afterwards. Both properties guard themselves.
#pragma once

#include <memory>

#include "legacy/engine/QLAbstractRemoteSensor.hpp"
#include "interfaces/QLPBeaconSensor.hpp"

namespace zanthe {

class QLRemoteBeaconSensor final : public QLAbstractRemoteSensor, public QLPBeaconSensor {
 public:
  static constexpr const char* kRemoteKey = "beacon";

  QLRemoteBeaconSensor();

  void setValuesFromRemote(const nlohmann::json& values) override;

  QLObservableProperty<BeaconRanges>& monitoredBeaconRanges() override { return monitored_; }
  QLObservableProperty<BeaconRanges>& detectedBeaconRanges() override { return detected_; }

 private:
  QLObservableProperty<BeaconRanges> monitored_{kMonitoredBeaconRangesKeyPath};
  QLObservableProperty<BeaconRanges> detected_{kDetectedBeaconRangesKeyPath};
  std::shared_ptr<QLKVObservation> monitoredObservation_;
};

}  // namespace zanthe
