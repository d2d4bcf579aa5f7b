// MainQueue: the serial queue of the host's main thread. It has no thread of its own: the host
// pumps it, and whichever thread pumps is "current" for the main queue while it does.
//
//   MainQueue::shared()->async([] { ... });
//   MainQueue::shared()->runUntil([&] { return done; }, 5.0);  // in the host's loop or a test
//
// Blocks run one at a time in submission order. `sync` from the pumping thread runs inline; from
// any other thread it waits until the pump has run the block (on the pumping thread), so it
// blocks for as long as nobody pumps. Only one thread pumps at a time; a pump may be nested
// inside a block of the main queue on the same thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Executor.hpp"

namespace zanthe {

class MainQueue final : public Executor {
 public:
  static std::shared_ptr<MainQueue> shared();

  void async(Task task) override;
  void sync(Task task) override;
  bool isCurrent() const override;
  const std::string& label() const override { return label_; }

  // Runs blocks until none is waiting (blocks queued meanwhile included); returns how many ran.
  std::size_t runUntilIdle();
  // Runs blocks as they arrive until `done()` holds or `timeoutSeconds` have passed; returns the
  // last value of `done()`. `done` is checked on this thread before each block and at least every
  // few milliseconds while waiting, so it may watch state set elsewhere.
  bool runUntil(std::function<bool()> done, double timeoutSeconds);
  // Runs blocks as they arrive for `seconds`.
  void runFor(double seconds);

  std::size_t pendingCount() const;

 private:
  MainQueue() = default;
  // Pops and runs one block if one is waiting.
  bool runOne();
  // Takes the pumping role for the calling thread; false if another thread kept it past
  // `deadlineUptime`.
  bool acquirePump(double deadlineUptime);
  void releasePump();
  struct Pumping;

  const std::string label_ = "main";
  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  std::deque<Task> tasks_;
  std::thread::id pumpThread_;
  int pumpDepth_ = 0;
};

}  // namespace zanthe
