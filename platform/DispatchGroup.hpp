// DispatchGroup: counts outstanding pieces of work and tells when all have ended.
//
//   DispatchGroup group;
//   group.async(queue, [] { ... });  group.notify(MainQueue::shared(), [] { ... });
//
// Each `enter` must be matched by one `leave`. `notify` blocks are posted, once, the next time
// the count falls to zero (at once if it is zero already). Blocks given to `async` keep the
// group's state alive, so the group object may be destroyed before they run.
#pragma once

#include <memory>
#include <optional>

#include "platform/Executor.hpp"

namespace zanthe {

class DispatchGroup {
 public:
  DispatchGroup();
  DispatchGroup(const DispatchGroup&) = delete;
  DispatchGroup& operator=(const DispatchGroup&) = delete;

  void enter();
  // REQUIRES: an unmatched enter(); otherwise throws std::logic_error.
  void leave();
  // enter(), then runs `task` on `executor` and leaves after it.
  void async(const std::shared_ptr<Executor>& executor, Task task);
  void notify(std::shared_ptr<Executor> executor, Task task);
  // Waits until the count is zero — for ever, or at most `timeoutSeconds`. Returns whether it is.
  bool wait(std::optional<double> timeoutSeconds = std::nullopt);

  struct State;  // guarded by its own mutex

 private:
  std::shared_ptr<State> state_;
};

}  // namespace zanthe
