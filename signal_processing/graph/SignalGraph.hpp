// SignalGraph: the owner of the newer location pipeline. The older engine makes one graph from
// five of its own objects, keeps it, and switches it on and off; the graph builds every node,
// wraps the older objects in proxy nodes and wires the nodes by sixteen subscriptions made once,
// at construction: the location edge (each fix to the starvation detector, the proxy fence
// tracker, the fence tracker and the GPS detector, in that order) and fifteen control edges that
// carry suppression, focus, check-out, starvation, immobility, the requested accuracy, the motion
// requirement, beacon ranging, rule-set state, the process mode and missing GPS.
//
//   auto graph = SignalGraph::create(tracker, checkOutManager, locationSensor, beacons, rules,
//                                    SignalGraph::Environment{.timing = {.queue = sensorsQueue}});
//   graph->setIsEnabled(true);  graph->locationSensor()->onLocationUpdates(batch);
//
// Edges log their changes to the "SignalGraph" scope and, for the state tags ("SDK_…"), to the
// session log. Values fired before the subscriptions (while the nodes were being built) never
// reach them; each distinct edge passes its first value and then only changes.
//
// Threads: the graph and all its nodes are owned by one serial executor, `timing.queue`; every
// edge runs synchronously on it. The setters below may be called from any thread: off the queue
// they post their effect there. Node timers and notices of the older objects hop onto it. Read
// the getters and use the node accessors on the queue.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/logging/Logger.hpp"
#include "interfaces/QLFenceCheckOutManager.hpp"
#include "interfaces/QLFenceTracker.hpp"
#include "interfaces/QLPBeaconSensor.hpp"
#include "interfaces/QLPRuleSetProvider.hpp"
#include "interfaces/QLPVariableAccuracySensor.hpp"
#include "platform/Accelerometer.hpp"
#include "platform/Signal.hpp"
#include "signal_processing/ReduceNode.hpp"
#include "signal_processing/accuracy_modifier/AccuracyModifier.hpp"
#include "signal_processing/fence_tracker/FenceTracker.hpp"
#include "signal_processing/fence_tracker/ProxyFenceTracker.hpp"
#include "signal_processing/graph/GraphTiming.hpp"
#include "signal_processing/process_mode/LocationProcessModeProcessor.hpp"
#include "signal_processing/rules_provider/ProxyRuleSetProvider.hpp"
#include "signal_processing/sensors/GPSDetector.hpp"
#include "signal_processing/sensors/LocationSensor.hpp"
#include "signal_processing/sensors/MotionSensor.hpp"
#include "signal_processing/sensors/ProxyBeaconSensor.hpp"
#include "signal_processing/starvation/StarvationDetector.hpp"
#include "signal_processing/suppression/NearGeoFenceSuppressor.hpp"

namespace zanthe {

// What the graph takes from its surroundings beyond the five older objects.
struct SignalGraphEnvironment {
  // Time, timers and the graph's serial executor (`queue`), handed to every timed node. Without
  // a queue the graph makes its own (SignalGraph::kQueueLabel).
  GraphTiming timing;
  // Null: the machine's own accelerometer.
  std::shared_ptr<Accelerometer> accelerometer;
  LocationSensorServices locationSensorServices;
  // The older location manager's answer whether background location updates are enabled, asked
  // at each motion-requirement reduction. Unset answers no.
  std::function<bool()> isBackgroundLocationUpdateEnabled;
  // The paginator's sync request for a push payload. Unset: pushes are dropped.
  std::function<void(const std::map<std::string, std::string>&)> paginatorSyncRequested;
};

class SignalGraph : public std::enable_shared_from_this<SignalGraph> {
 public:
  using Environment = SignalGraphEnvironment;
  using PushPayload = std::map<std::string, std::string>;

  static constexpr const char* kLogScope = "SignalGraph";
  static constexpr std::string_view kQueueLabel = "com.qlzanthe.QLZantheSDK.signalGraph";
  static constexpr const char* kMotionSensorRequirementName = "motion sensor requirement";

  // Info lines, each followed by its value where it ends in ": " or a blank.
  static constexpr const char* kLocationServiceActiveLine = "Location sensor active changed to: ";
  static constexpr const char* kStoppedInBackgroundLine =
      "Location sensor stopped in background via remote config: ";
  static constexpr const char* kSuppressionLine = "Suppression changed to: ";
  static constexpr const char* kCheckOutPendingLine = "isCheckOutPending changed to ";
  static constexpr const char* kStarvationLine = "Starvation changed to ";
  static constexpr const char* kImmobilityLine = "Immobility changed to ";
  static constexpr const char* kDesiredAccuracyLine = "Desired accuracy changed to ";
  static constexpr const char* kNeedsMotionSensorLine = "Accuracy modifier needs the motion sensor";
  static constexpr const char* kNoLongerNeedsMotionSensorLine =
      "Accuracy modifier no longer needs the motion sensor";
  static constexpr const char* kRangingLine = "Beacon Tracker is ranging for Beacon";
  static constexpr const char* kNotRangingLine = "Beacon Tracker is no longer ranging for Beacon";
  static constexpr const char* kRuleSetDownloadedLine = "Rule Set downloaded";
  static constexpr const char* kRuleSetNotDownloadedLine = "Rule Set not downloaded";
  static constexpr const char* kRuleSetEmptyLine = "Rule Set Empty";
  static constexpr const char* kRuleSetNotEmptyLine = "Rule Set is Not Empty";
  static constexpr const char* kProcessModeLine = "Location Process Mode Set to ";
  static constexpr const char* kGpsNotDetectedLine = "GPS accuracy requested but not detected: ";

  // Session log tags, each followed by its values.
  static constexpr const char* kLocationSensorStateTag = "SDK_LocationSensor_State, ";
  static constexpr const char* kLocationSensorRemoteConfigTag =
      "SDK_LocationSensor_State_RemoteConfig, ";
  static constexpr const char* kSuppressionStateTag = "SDK_Suppression_State, ";
  static constexpr const char* kStarvationStateTag = "SDK_Starvation_State, ";
  static constexpr const char* kImmobilityStateTag = "SDK_Immobility_State, ";
  static constexpr const char* kProcessModeTag = "SDK_Process_Mode, ";
  static constexpr const char* kGpsNotDetectedTag = "SDK_GPS_Requested_But_Not_Detected, ";

  // Switched off, with every node in its initial state.
  // REQUIRES: none of the five older objects is null; environment.timing.queue, when set, is
  // serial.
  static std::shared_ptr<SignalGraph> create(
      std::shared_ptr<QLFenceTracker> objcFenceTracker,
      std::shared_ptr<QLFenceCheckOutManager> objcFenceCheckOutManager,
      std::shared_ptr<QLPVariableAccuracySensor> objcLocationSensor,
      std::shared_ptr<QLPBeaconSensor> objcBeaconSensor,
      std::shared_ptr<QLPRuleSetProvider> objcRuleSetProvider, Environment environment = {});
  SignalGraph(const SignalGraph&) = delete;
  SignalGraph& operator=(const SignalGraph&) = delete;

  // A change switches the seven sensor and detector nodes, in switchedNodeNames() order, both ways.
  bool isEnabled() const { return isEnabled_; }
  void setIsEnabled(bool enabled);
  // A change switches the process mode processor.
  bool locationModeProcessorEnabled() const { return locationModeProcessorEnabled_; }
  void setLocationModeProcessorEnabled(bool enabled);
  // A payload that differs from the current one is handed to the paginator, then the property is
  // emptied again; so the same payload twice in a row syncs twice.
  const PushPayload& firebaseSyncNotificationDict() const { return firebaseSyncNotificationDict_; }
  void setFirebaseSyncNotificationDict(PushPayload payload);

  // The serial executor that owns the graph: the environment's, or the graph's own.
  const std::shared_ptr<Executor>& queue() const { return environment_.timing.queue; }

  // The nodes.
  const std::shared_ptr<LocationSensor>& locationSensor() const { return locationSensor_; }
  ReduceNode<bool>& motionSensorRequirementReducer() { return motionSensorRequirementReducer_; }
  MotionSensor& motionSensor() { return *motionSensor_; }
  ProxyBeaconSensor& beaconSensor() { return beaconSensor_; }
  StarvationDetector& starvationDetector() { return *starvationDetector_; }
  LocationProcessModeProcessor& locationModeProcessor() { return locationModeProcessor_; }
  AccuracyModifier& accuracyModifier() { return accuracyModifier_; }
  NearGeoFenceSuppressor& nearGeoFenceSuppressor() { return *nearGeoFenceSuppressor_; }
  ProxyRuleSetProvider& ruleSetProvider() { return ruleSetProvider_; }
  ProxyFenceTracker& proxyFenceTracker() { return proxyFenceTracker_; }
  FenceTracker& fenceTracker() { return fenceTracker_; }
  GPSDetector& gpsDetector() { return gpsDetector_; }

  // The source of each subscription, in the order they were made; the nodes the on/off switch
  // reaches, in its order.
  const std::vector<std::string>& edgeNames() const { return edgeNames_; }
  std::vector<std::string> switchedNodeNames() const;

  // Use create(); public only for std::make_shared.
  SignalGraph(std::shared_ptr<QLFenceTracker> objcFenceTracker,
              std::shared_ptr<QLFenceCheckOutManager> objcFenceCheckOutManager,
              std::shared_ptr<QLPVariableAccuracySensor> objcLocationSensor,
              std::shared_ptr<QLPBeaconSensor> objcBeaconSensor,
              std::shared_ptr<QLPRuleSetProvider> objcRuleSetProvider, Environment environment);

 private:
  struct Switched {
    const GraphNode* node;
    std::function<void(bool)> setIsEnabled;
  };

  void subscribeEdges();
  template <class T, class Effect>
  void edge(const char* name, Signal<T>& source, bool distinct, Effect effect);
  void onQueue(std::function<void(SignalGraph&)> work);
  void info(const std::string& line) const;
  static void session(const std::string& line);
  bool reduceMotionSensorRequirement(const ReduceNode<bool>::Contributions& data) const;

  const Environment environment_;
  const std::shared_ptr<Logger> logger_;
  bool isEnabled_ = false;
  bool locationModeProcessorEnabled_ = false;
  PushPayload firebaseSyncNotificationDict_;
  const std::shared_ptr<LocationSensor> locationSensor_;
  ReduceNode<bool> motionSensorRequirementReducer_;
  const std::shared_ptr<MotionSensor> motionSensor_;
  ProxyBeaconSensor beaconSensor_;
  const std::shared_ptr<StarvationDetector> starvationDetector_;
  LocationProcessModeProcessor locationModeProcessor_;
  AccuracyModifier accuracyModifier_;
  const std::shared_ptr<NearGeoFenceSuppressor> nearGeoFenceSuppressor_;
  ProxyRuleSetProvider ruleSetProvider_;
  ProxyFenceTracker proxyFenceTracker_;
  FenceTracker fenceTracker_;
  GPSDetector gpsDetector_;
  std::vector<Switched> switched_;
  std::vector<std::string> edgeNames_;
  // Declared last, so the subscriptions end before any node does.
  SignalOwner owner_;
};

}  // namespace zanthe
