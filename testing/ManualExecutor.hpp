// ManualExecutor: an executor that runs queued blocks only when a test says so, on the test's
// thread, so the order of events is the test's choice.
//
//   auto queue = std::make_shared<ManualExecutor>();
//   queue->async([] { ... });  EXPECT_EQ(queue->runAll(), 1u);
//
// `sync` runs inline (there is no other thread to wait for). While a block runs, `isCurrent` is
// true. Blocks may be queued from any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

#include "platform/Executor.hpp"

namespace zanthe {

class ManualExecutor final : public Executor {
 public:
  explicit ManualExecutor(std::string label = "manual") : label_(std::move(label)) {}

  void async(Task task) override;
  void sync(Task task) override;
  bool isCurrent() const override;
  const std::string& label() const override { return label_; }

  // Runs the oldest queued block; false when none was queued.
  bool runNext();
  // Runs blocks until none is queued, those queued meanwhile included; returns how many ran.
  std::size_t runAll();
  std::size_t pendingCount() const;

 private:
  const std::string label_;
  mutable std::mutex mutex_;  // guards tasks_
  std::deque<Task> tasks_;
};

}  // namespace zanthe
