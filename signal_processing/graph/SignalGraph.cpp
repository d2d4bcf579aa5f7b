/*
 * Wires the nodes of the signal graph together and switches them on and off. The constructor
 * builds the nodes, lists those that follow the main switch and subscribes one handler for each
 * edge. From then on a handler takes a value from one node's signal and gives it to the setters of
 * others, so a location can end in a new accuracy request to the sensor it came from. Calls that
 * change the graph hand their work to its queue, which guards the shared state. That work needs a
 * graph owned by a shared_ptr, as create() returns.
 */
#include "signal_processing/graph/SignalGraph.hpp"

#include <algorithm>
#include <utility>

#include "core/context/TriggerEngine.hpp"
#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/LogFactory.hpp"
#include "core/logging/QLSessionLogger.hpp"
#include "core/support/signaling/ConditionalSignal.hpp"
#include "platform/NumberText.hpp"
#include "platform/SerialQueue.hpp"
#include "signal_processing/internal/OnGraphQueue.hpp"

namespace zanthe {
namespace {

std::string text(bool value) {
  return value ? "true" : "false";
}
std::string text(double metres) {
  return internal::numberText(metres);
}
std::string text(LocationProcessMode mode) {
  return std::string(toString(mode));
}

}  // namespace

std::shared_ptr<SignalGraph> SignalGraph::create(
    std::shared_ptr<QLFenceTracker> objcFenceTracker,
    std::shared_ptr<QLFenceCheckOutManager> objcFenceCheckOutManager,
    std::shared_ptr<QLPVariableAccuracySensor> objcLocationSensor,
    std::shared_ptr<QLPBeaconSensor> objcBeaconSensor,
    std::shared_ptr<QLPRuleSetProvider> objcRuleSetProvider, Environment environment) {
  // Without a serial owner, timer ticks and motion samples would reach the nodes' state from
  // whichever thread delivers them.
  if (!environment.timing.queue) {
    // Must happen before construction, because the constructor hands the queue on to the nodes as
    // it builds them.
    environment.timing.queue = SerialQueue::create(std::string(kQueueLabel));
  }
  return std::make_shared<SignalGraph>(std::move(objcFenceTracker),
                                       std::move(objcFenceCheckOutManager),
                                       std::move(objcLocationSensor), std::move(objcBeaconSensor),
                                       std::move(objcRuleSetProvider), std::move(environment));
}

// Members are initialised in the order of their declaration, not the order written here, so
// environment_ has to be declared ahead of the nodes whose initialisers read it. The lambdas can
// capture a plain this because the members holding them are destroyed with the graph.
SignalGraph::SignalGraph(std::shared_ptr<QLFenceTracker> objcFenceTracker,
                         std::shared_ptr<QLFenceCheckOutManager> objcFenceCheckOutManager,
                         std::shared_ptr<QLPVariableAccuracySensor> objcLocationSensor,
                         std::shared_ptr<QLPBeaconSensor> objcBeaconSensor,
                         std::shared_ptr<QLPRuleSetProvider> objcRuleSetProvider,
                         Environment environment)
    : environment_(std::move(environment)),
      logger_(LogFactory::create(kLogScope)),
      locationSensor_(LocationSensor::create(std::move(objcLocationSensor), environment_.timing,
                                             environment_.locationSensorServices)),
      motionSensorRequirementReducer_(
          kMotionSensorRequirementName,
          [this](const std::optional<bool>&, const ReduceNode<bool>::Contributions& data) {
            // The first argument is ignored: the decision rests on the contributions, the trigger
            // engine and the background setting.
            return reduceMotionSensorRequirement(data);
          }),
      motionSensor_(MotionSensor::create(environment_.timing, environment_.accelerometer)),
      beaconSensor_(std::move(objcBeaconSensor), environment_.timing.queue),
      starvationDetector_(StarvationDetector::create(environment_.timing)),
      nearGeoFenceSuppressor_(NearGeoFenceSuppressor::create(environment_.timing)),
      ruleSetProvider_(std::move(objcRuleSetProvider), environment_.timing.queue),
      // Both trackers' GPS-grade windows run on the nodes' date generator.
      proxyFenceTracker_(std::move(objcFenceTracker), std::move(objcFenceCheckOutManager),
                         environment_.timing.queue, environment_.timing.dateGenerator),
      fenceTracker_(environment_.timing.dateGenerator),
      gpsDetector_(environment_.timing.dateGenerator) {
  // The order of the on/off switch, both ways.
  switched_ = {
      {locationSensor_.get(), [this](bool on) { locationSensor_->setIsEnabled(on); }},
      {&proxyFenceTracker_, [this](bool on) { proxyFenceTracker_.setIsEnabled(on); }},
      {nearGeoFenceSuppressor_.get(),
       [this](bool on) { nearGeoFenceSuppressor_->setIsEnabled(on); }},
      {&beaconSensor_, [this](bool on) { beaconSensor_.setIsEnabled(on); }},
      {&ruleSetProvider_, [this](bool on) { ruleSetProvider_.setIsEnabled(on); }},
      {starvationDetector_.get(), [this](bool on) { starvationDetector_->setIsEnabled(on); }},
      {&gpsDetector_, [this](bool on) { gpsDetector_.setIsEnabled(on); }},
  };
  // Comes last, since it takes signals from nodes that must already be built. It runs once per
  // graph: switching the graph off stops nodes but leaves the edges subscribed.
  subscribeEdges();
}

// Lists names in switching order. Nodes driven in other ways are absent: the motion sensor follows
// its requirement reducer, and the location mode processor has its own setter.
std::vector<std::string> SignalGraph::switchedNodeNames() const {
  std::vector<std::string> names;
  for (const auto& s : switched_) names.push_back(s.node->name());
  return names;
}

// Lets the motion sensor run if the engine is not native, background location updates are enabled
// and at least one contributor asks for it. One true among several false values is enough, and no
// contributions at all give false. The engine and the background setting are read when this runs;
// no edge runs it again because they changed.
bool SignalGraph::reduceMotionSensorRequirement(const ReduceNode<bool>::Contributions& data) const {
  if (ZantheSDKContext::shared()->triggerEngine() == TriggerEngine::native) return false;
  // An unset callback counts as disabled. It has to be tested first, because calling an empty
  // std::function throws.
  if (!environment_.isBackgroundLocationUpdateEnabled ||
      !environment_.isBackgroundLocationUpdateEnabled()) {
    return false;
  }
  return std::any_of(data.begin(), data.end(), [](const auto& entry) { return entry.second; });
}

// Runs work on the graph's queue. The block holds a weak reference, so waiting work does not keep
// the graph alive and is dropped once the graph has gone; the strong reference taken inside keeps
// it alive while the work runs. For a graph not owned by a shared_ptr the weak reference is empty
// and the work would not run.
void SignalGraph::onQueue(std::function<void(SignalGraph&)> work) {
  internal::onGraphQueue(environment_.timing.queue,
                         [weak = weak_from_this(), work = std::move(work)] {
                           if (auto self = weak.lock()) work(*self);
                         });
}

void SignalGraph::setIsEnabled(bool enabled) {
  onQueue([enabled](SignalGraph& graph) {
    // Compared on the queue and not in the caller, so the flag is touched in one place and each
    // call is judged against the state left by the work before it.
    if (graph.isEnabled_ == enabled) return;
    graph.isEnabled_ = enabled;
    for (const auto& s : graph.switched_) s.setIsEnabled(enabled);
  });
}

// Independent of setIsEnabled(): switching the whole graph off leaves this processor as it was.
void SignalGraph::setLocationModeProcessorEnabled(bool enabled) {
  onQueue([enabled](SignalGraph& graph) {
    if (graph.locationModeProcessorEnabled_ == enabled) return;
    graph.locationModeProcessorEnabled_ = enabled;
    graph.locationModeProcessor_.setIsEnabled(enabled);
  });
}

void SignalGraph::setFirebaseSyncNotificationDict(PushPayload payload) {
  onQueue([payload = std::move(payload)](SignalGraph& graph) {
    // The field is emptied after each delivery, so it normally holds nothing here. An empty
    // payload is therefore ignored, while the same non-empty payload sent twice is delivered
    // twice.
    if (graph.firebaseSyncNotificationDict_ == payload) return;
    graph.firebaseSyncNotificationDict_ = payload;
    if (graph.environment_.paginatorSyncRequested)
      graph.environment_.paginatorSyncRequested(payload);
    // Runs even when no callback is set, so such a payload is dropped and not kept for later.
    // Without it, a second push with equal content would be taken for a repeat and ignored.
    graph.firebaseSyncNotificationDict_.clear();
  });
}

void SignalGraph::info(const std::string& line) const {
  logger_->info(line);
}

// Needs no graph, so the handlers below, which capture nothing, can call it directly; info() goes
// through the graph's own logger.
void SignalGraph::session(const std::string& line) {
  QLSessionLogger::logData(line, QLSessionLogger::kSDKLogSuffix,
                           ZantheSDKContext::shared()->installRef().toString(), true);
}

// Subscribes one handler to one source. With distinct set, a value equal to the one before it is
// dropped: true, true, false reaches the handler as true, false. Without it, each value published
// comes through. The handler gets the graph as an argument and so has nothing to capture.
template <class T, class Effect>
void SignalGraph::edge(const char* name, Signal<T>& source, bool distinct, Effect effect) {
  Signal<T>* from = &source;
  // The derived signal lives as long as the source's subscription to it, that is with the source.
  std::shared_ptr<Signal<T>> changes;
  if (distinct) {
    changes = distinctUntilChanged(source);
    from = changes.get();
  }
  // Captures a plain this on purpose: the signals belong to nodes the graph owns, so a shared_ptr
  // stored in the callback would make the graph keep itself alive.
  from->subscribe(owner_,
                  [this, effect = std::move(effect)](const T& value) { effect(*this, value); });
  edgeNames_.emplace_back(name);
}

void SignalGraph::subscribeEdges() {
  // Repeats are let through because an equal fix still carries news. A GPS-grade fix restarts the
  // proxy tracker's 20 s window, which could otherwise run out while good fixes keep arriving.
  edge("locationSensor.location", locationSensor_->location(), false,
       [](SignalGraph& g, const Location& location) {
         g.starvationDetector_->locationUpdated(location);
         g.proxyFenceTracker_.locationUpdated(location);
         g.fenceTracker_.setLocation(location);
         g.gpsDetector_.locationUpdated(location);
       });
  // This edge and the next one just report: no node takes input from them.
  edge("locationSensor.isLocationServiceActive", locationSensor_->isLocationServiceActive(), true,
       [](SignalGraph& g, const bool& active) {
         g.info(kLocationServiceActiveLine + text(active));
         session(kLocationSensorStateTag + text(active));
       });
  edge("locationSensor.isLocationStoppedInBackground",
       locationSensor_->isLocationStoppedInBackground(), true,
       [](SignalGraph& g, const bool& stopped) {
         g.info(kStoppedInBackgroundLine + text(stopped));
         session(kLocationSensorRemoteConfigTag + text(stopped));
       });
  edge("nearGeoFenceSuppressor.nearFenceSuppression",
       nearGeoFenceSuppressor_->nearFenceSuppression(), true,
       [](SignalGraph& g, const AccuracySuppression& s) {
         const std::string values = text(s.isActivated) + ", " + text(s.suppressionAccuracy);
         g.info(kSuppressionLine + values);
         session(kSuppressionStateTag + values);
         g.accuracyModifier_.setSuppression(s);
         g.locationModeProcessor_.setSuppression(s);
         g.proxyFenceTracker_.setSuppression(s);
         // Both fence trackers receive the same suppression, locations and requested accuracy. An
         // input added to one of these handlers for a single tracker would let the two judge by
         // different data.
         g.fenceTracker_.setSuppression(s);
       });
  // Not distinct, so a fence republished with unchanged numbers reaches all four nodes again.
  // Losing the focus arrives here too, as ClosestFence::none().
  edge("proxyFenceTracker.closestFocusedFence", proxyFenceTracker_.closestFocusedFence(), false,
       [](SignalGraph& g, const ClosestFence& closest) {
         g.accuracyModifier_.setClosestFocusedFence(closest);
         g.nearGeoFenceSuppressor_->setClosestFocusedFence(closest);
         g.starvationDetector_->setClosestFocusedFence(closest);
         g.locationModeProcessor_.setClosestFocusedFence(closest);
       });
  edge("proxyFenceTracker.isCheckOutPending", proxyFenceTracker_.isCheckOutPending(), true,
       [](SignalGraph& g, const bool& pending) {
         g.accuracyModifier_.setIsCheckoutPending(pending);
         g.locationModeProcessor_.setIsCheckOutPending(pending);
         g.info(kCheckOutPendingLine + text(pending));
       });
  // Starvation acts through the accuracy modifier, which decides what to request; the detector
  // does not address the location sensor itself.
  edge("starvationDetector.starvation", starvationDetector_->starvation(), true,
       [](SignalGraph& g, const bool& starved) {
         g.info(kStarvationLine + text(starved));
         session(kStarvationStateTag + text(starved));
         g.accuracyModifier_.setIsStarved(starved);
       });
  edge("motionSensor.isImmobile", motionSensor_->isImmobile(), true,
       [](SignalGraph& g, const bool& immobile) {
         g.info(kImmobilityLine + text(immobile));
         session(kImmobilityStateTag + text(immobile));
         g.accuracyModifier_.setIsImmobile(immobile);
         g.locationModeProcessor_.setIsImmobile(immobile);
       });
  // Closes the main loop: locations lead to starvation, fence and suppression values, these feed
  // the modifier, and its accuracy returns to the sensor. Being distinct, the edge ends a round in
  // which the accuracy came out unchanged. It also means that an unchanged request does not reopen
  // the proxy tracker's GPS window.
  edge("accuracyModifier.requestedAccuracy", accuracyModifier_.requestedAccuracy(), true,
       [](SignalGraph& g, const double& accuracy) {
         g.locationSensor_->setDesiredAccuracy(accuracy);
         g.nearGeoFenceSuppressor_->setRequestedAccuracy(accuracy);
         g.proxyFenceTracker_.setRequestedAccuracy(accuracy);
         g.fenceTracker_.setRequestedAccuracy(accuracy);
         g.gpsDetector_.setRequestedAccuracy(accuracy);
         g.info(kDesiredAccuracyLine + text(accuracy));
       });
  edge("accuracyModifier.requiresMotionSensor", accuracyModifier_.requiresMotionSensor(), true,
       [](SignalGraph& g, const bool& required) {
         g.info(required ? kNeedsMotionSensorLine : kNoLongerNeedsMotionSensorLine);
         // Filed under the modifier's name as one contribution, not sent straight to the sensor,
         // so reduceMotionSensorRequirement() can still refuse it: required true under the native
         // engine gives false.
         g.motionSensorRequirementReducer_.update(std::string(g.accuracyModifier_.name()),
                                                  required);
       });
  // The edge that switches the motion sensor. As that sensor is not in switched_, turning the
  // graph off does not reach it directly.
  edge("motionSensorRequirementReducer.value", motionSensorRequirementReducer_.value(), false,
       [](SignalGraph& g, const bool& run) { g.motionSensor_->setIsEnabled(run); });
  edge("beaconSensor.isRangingForBeacon", beaconSensor_.isRangingForBeacon(), true,
       [](SignalGraph& g, const bool& ranging) {
         g.info(ranging ? kRangingLine : kNotRangingLine);
         g.locationModeProcessor_.setIsRangingForBeacon(ranging);
       });
  edge("ruleSetProvider.isRuleSetDownloaded", ruleSetProvider_.isRuleSetDownloaded(), true,
       [](SignalGraph& g, const bool& downloaded) {
         g.info(downloaded ? kRuleSetDownloadedLine : kRuleSetNotDownloadedLine);
         g.locationModeProcessor_.setIsRuleSetDownloaded(downloaded);
       });
  // Emptiness and download state travel separately. The mode processor hears both, whereas the
  // starvation detector and the accuracy modifier are told about emptiness alone.
  edge("ruleSetProvider.isRuleSetEmpty", ruleSetProvider_.isRuleSetEmpty(), true,
       [](SignalGraph& g, const bool& empty) {
         g.info(empty ? kRuleSetEmptyLine : kRuleSetNotEmptyLine);
         g.starvationDetector_->setIsRuleSetEmpty(empty);
         g.locationModeProcessor_.setIsRuleSetEmpty(empty);
         g.accuracyModifier_.setIsRuleSetEmpty(empty);
       });
  // Forms a second loop, since the suppressor takes the mode and its suppression feeds the mode
  // processor. Both edges are distinct, so the exchange stops once mode and suppression no longer
  // change.
  edge("locationModeProcessor.locationProcessMode", locationModeProcessor_.locationProcessMode(),
       true, [](SignalGraph& g, const LocationProcessMode& mode) {
         g.info(kProcessModeLine + text(mode));
         session(kProcessModeTag + text(mode));
         g.locationSensor_->setProcessMode(mode);
         g.nearGeoFenceSuppressor_->setProcessMode(mode);
         g.starvationDetector_->setProcessMode(mode);
       });
  // The end of a chain: the result is logged and feeds no node, so a missing GPS fix does not
  // alter the requested accuracy through this edge.
  edge("gpsDetector.isGPSRequestedButNotDetected", gpsDetector_.isGPSRequestedButNotDetected(),
       true, [](SignalGraph& g, const bool& missing) {
         g.info(kGpsNotDetectedLine + text(missing));
         session(kGpsNotDetectedTag + text(missing));
       });
}

}  // namespace zanthe
