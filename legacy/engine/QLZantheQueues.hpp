// The engine's queue functions: the engine queue ("QLZantheSDK Queue"), the sensors queue and the
// engine's task schedule, as the rest of the older layer reaches them.
//
//   QLDispatchZantheQueue([&] { snapshot = engine.deviceConfiguration(); });  // waits
//   QLBeginSensorsQueueExecute([sensor] { sensor->startSensor(); });           // returns at once
//
// The waiting forms run the block inline when the caller is already on that queue, so a hop from
// a queue onto itself never deadlocks. An empty block does nothing. The asynchronous engine-queue
// form (`QLBeginDispatchZantheQueue`) and the queue itself (`QLZantheQueue`) live with the
// trackers; the sensors-queue forms live in the core (`QLSensorsQueue`); this header gathers them.
#pragma once

#include <memory>

#include "core/scheduling/QLSensorsQueue.hpp"
#include "legacy/rules/schedule/QLTaskSchedule.hpp"
#include "legacy/rules/tracking/QLZantheQueue.hpp"
#include "platform/Executor.hpp"

namespace zanthe {

// Runs the block on the engine queue and waits until it has finished.
void QLDispatchZantheQueue(Task block);

// The task schedule of the process-wide engine (`QLZantheEngine::instance()`): its tasks fire on
// the engine queue. An engine made with `QLZantheEngine::create` has its own (`schedule()`).
std::shared_ptr<QLTaskSchedule> QLZantheSchedule();

// Enables the process-wide engine's schedule when `flag` is set and the engine is authenticated;
// disables it otherwise.
void QLRefreshZantheScheduleEnabled(bool flag);

}  // namespace zanthe
