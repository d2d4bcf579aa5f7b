// Executor: where a block of work runs. The shape of a dispatch queue.
//
//   std::shared_ptr<Executor> q = SerialQueue::create("QLZantheSDK Queue");
//   q->async([] { ... });
//
// Serial executors run their blocks one at a time in submission order. `sync` on an executor
// that is already current runs the block inline, so a nested sync never deadlocks.
#pragma once

#include <functional>
#include <string>

namespace zanthe {

using Task = std::function<void()>;

class Executor {
 public:
  virtual ~Executor() = default;

  // Submits `task` and returns at once.
  virtual void async(Task task) = 0;

  // Runs `task` on this executor and waits until it has run. Runs inline when the calling thread
  // is already executing on this executor.
  virtual void sync(Task task) = 0;

  // True while the calling thread runs a block of this executor.
  virtual bool isCurrent() const = 0;

  virtual const std::string& label() const = 0;
};

}  // namespace zanthe
