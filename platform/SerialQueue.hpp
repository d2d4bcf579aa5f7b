// SerialQueue: an executor that runs its blocks one at a time, in submission order, on its own
// worker thread. The owner of whatever state only its blocks touch.
//
//   auto queue = SerialQueue::create("QLZantheSDK Queue");
//   queue->async([] { ... });  queue->sync([] { ... });
//
// `sync` runs the block on the calling thread once every earlier block has finished, with the
// queue held for it; it runs inline when the caller is already on this queue (also from inside a
// block that this queue's thread is waiting on through `sync` elsewhere), so nested syncs never
// deadlock. An exception thrown by a `sync` block reaches the caller; one thrown by an `async`
// block is reported on stderr and dropped. Destroying the last reference lets the queued blocks
// finish first (from any thread, including the queue's own).
#pragma once

#include <memory>
#include <string>

#include "platform/Executor.hpp"

namespace zanthe {

class SerialQueue final : public Executor {
 public:
  static std::shared_ptr<SerialQueue> create(std::string label);
  ~SerialQueue() override;

  void async(Task task) override;
  void sync(Task task) override;
  bool isCurrent() const override;
  const std::string& label() const override { return label_; }

  struct State;  // shared with the worker thread; guarded by its own mutex

 private:
  explicit SerialQueue(std::string label);

  std::string label_;
  std::shared_ptr<State> state_;
};

}  // namespace zanthe
