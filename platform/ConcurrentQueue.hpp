// ConcurrentQueue: an executor whose blocks run in parallel, except barrier blocks, which wait
// for every earlier block, run alone, and hold back every later one until they end. The classic
// owner of reader-writer state: reads with `sync`, writes with `syncBarrier` or `asyncBarrier`.
//
//   auto queue = ConcurrentQueue::create("store.items");
//   queue->syncBarrier([&] { items.push_back(x); });  queue->sync([&] { n = items.size(); });
//
// Blocks start in submission order; asynchronous ones run on the global queue of the queue's
// quality of service, synchronous ones on the calling thread. A `sync` or `syncBarrier` from
// inside a block of this queue runs inline (waiting would deadlock); such a nested barrier is
// then not exclusive of the blocks already running.
#pragma once

#include <memory>
#include <string>

#include "platform/Executor.hpp"
#include "platform/GlobalQueue.hpp"

namespace zanthe {

class ConcurrentQueue final : public Executor {
 public:
  static std::shared_ptr<ConcurrentQueue> create(
      std::string label, QualityOfService qos = QualityOfService::defaultQos);

  void async(Task task) override;
  void sync(Task task) override;
  void asyncBarrier(Task task);
  void syncBarrier(Task task);
  bool isCurrent() const override;
  const std::string& label() const override { return label_; }

  struct State;  // shared with running blocks; guarded by its own mutex

 private:
  ConcurrentQueue(std::string label, QualityOfService qos);
  void submit(Task task, bool barrier, bool wait);

  std::string label_;
  std::shared_ptr<State> state_;
};

}  // namespace zanthe
