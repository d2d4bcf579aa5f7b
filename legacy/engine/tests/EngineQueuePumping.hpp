// How the engine tests wait for the engine: the host's main queue is pumped on the test thread,
// the engine queue is waited on.
//
//   ASSERT_TRUE(pumpUntil([&] { return engine->ruleSetProvider()->currentRuleSet() != nullptr; }));
//   settle();
#pragma once

#include <functional>

#include "legacy/engine/QLZantheQueues.hpp"
#include "platform/MainQueue.hpp"

namespace zanthe::testing_engine {

inline constexpr double kWait = 10.0;

// Runs the main queue until `done` holds, at most kWait seconds; whether it came to hold.
inline bool pumpUntil(const std::function<bool()>& done) {
  return MainQueue::shared()->runUntil(done, kWait);
}

// Waits until everything queued on the engine queue so far has run, then runs the main queue.
inline void settle() {
  QLDispatchZantheQueue([] {});
  MainQueue::shared()->runUntilIdle();
}

}  // namespace zanthe::testing_engine
