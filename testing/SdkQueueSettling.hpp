// settleSdkQueues: lets the SDK finish with what the host gave it last, for programs that pump
// the host's main queue themselves (the example host, the live-road benchmark). A platform
// callback hops from the main queue to the sensors queue and on to the engine queue, whose
// delegate calls come back to the main queue; without this a fast replay outruns the SDK.
//
//   simulator->feedLocation(fix);
//   settleSdkQueues(MainQueue::shared(), 30);
//
// Each round puts a marker on the sensors queue and on the engine queue, each answering through
// the main queue (which wakes its pump at once), and pumps the main queue until both have
// answered or `timeoutSeconds` have passed (the main queue keeps running meanwhile, so a queue
// that waits for it is served); rounds go on, at most four, while the main queue still finds work.
// Call it on the thread that pumps `main`.
#pragma once

#include <memory>

#include "core/scheduling/QLSensorsQueue.hpp"
#include "legacy/rules/tracking/QLZantheQueue.hpp"
#include "platform/MainQueue.hpp"

namespace zanthe {

inline void settleSdkQueues(const std::shared_ptr<MainQueue>& main, double timeoutSeconds) {
  for (int round = 0; round < 4; ++round) {
    auto pending = std::make_shared<int>(2);
    const auto answer = [main, pending] { main->async([pending] { --*pending; }); };
    QLBeginSensorsQueueExecute(answer);
    QLBeginDispatchZantheQueue(answer);
    main->runUntil([&] { return *pending == 0; }, timeoutSeconds);
    if (main->runUntilIdle() == 0) break;
  }
}

}  // namespace zanthe
