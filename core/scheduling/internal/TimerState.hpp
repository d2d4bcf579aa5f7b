// TimerState: the mutable part every Scheduled implementation shares: the caller's block, the
// armed timer handle, and whether the timer was invalidated. One mutex guards all three; blocks
// and timer handles are released outside it, since a tick may be waiting for it at that moment.
//
//   TimerState state(std::move(block));
//   if (auto block = state.block()) (*block)(handle);
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "core/scheduling/TimerScheduler.hpp"
#include "platform/Timer.hpp"

namespace zanthe::internal {

class TimerState {
 public:
  explicit TimerState(TimerScheduler::Block block)
      : block_(std::make_shared<const TimerScheduler::Block>(std::move(block))) {}

  // The block to run for a tick; nothing once invalidated. The caller's copy keeps the block
  // alive while it runs, even if the timer is invalidated meanwhile.
  std::shared_ptr<const TimerScheduler::Block> block() {
    std::lock_guard lock(mutex_);
    if (invalidated_) return nullptr;
    return block_;
  }

  bool isInvalidated() {
    std::lock_guard lock(mutex_);
    return invalidated_;
  }

  // Keeps `armed` as the timer's handle (nullptr parks the timer), cancelling the previous one;
  // once invalidated, cancels `armed` instead.
  void replaceTimer(std::unique_ptr<TimerHandle> armed) {
    std::unique_ptr<TimerHandle> replaced;
    {
      std::lock_guard lock(mutex_);
      if (invalidated_) {
        replaced = std::move(armed);
      } else {
        replaced = std::exchange(timer_, std::move(armed));
      }
    }
    replaced.reset();
  }

  void invalidate() {
    std::unique_ptr<TimerHandle> timer;
    std::shared_ptr<const TimerScheduler::Block> block;
    {
      std::lock_guard lock(mutex_);
      invalidated_ = true;
      timer = std::move(timer_);
      block = std::move(block_);
    }
    timer.reset();
    block.reset();
  }

 private:
  std::mutex mutex_;  // guards the fields below
  bool invalidated_ = false;
  std::shared_ptr<const TimerScheduler::Block> block_;
  std::unique_ptr<TimerHandle> timer_;
};

}  // namespace zanthe::internal
