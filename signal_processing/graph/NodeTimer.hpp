// NodeTimer: a timed node's slot for one timer of the graph's timing. Its ticks call a member of
// the node on the graph queue, and only while this slot still holds the timer that posted them:
// a tick already waiting on the queue when the slot is cleared or re-armed is dropped.
//
//   checkTimer_.arm(weak_from_this(), timing_, 5.0, /*repeats=*/true, &Node::check);
//   checkTimer_.clear();  // stops it; a tick already posted does nothing
//
// `armHolding` makes a one-shot that keeps its node alive until the tick has run (or the slot is
// cleared), for a node whose pending block must still happen when its owners let go.
//
// REQUIRES: the slot is a member of the node it is armed for, and is used on the graph queue.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "core/scheduling/Scheduled.hpp"
#include "signal_processing/graph/GraphTiming.hpp"

namespace zanthe {

class NodeTimer {
 public:
  NodeTimer() = default;
  NodeTimer(const NodeTimer&) = delete;
  NodeTimer& operator=(const NodeTimer&) = delete;
  ~NodeTimer() { clear(); }

  bool armed() const { return handle_ != nullptr; }

  // Stops the timer held, if any.
  void clear() {
    if (!handle_) return;
    ++generation_;
    std::exchange(handle_, nullptr)->invalidate();
  }

  // Replaces any timer held by one that calls (node->*block)() after `interval` seconds, and
  // again every `interval` when it repeats. A tick finding the node gone does nothing.
  template <class Node>
  void arm(std::weak_ptr<Node> node, const GraphTiming& timing, double interval, bool repeats,
           void (Node::*block)()) {
    clear();
    const std::uint64_t generation = ++generation_;
    auto tick = [node = std::move(node), slot = this, generation, block] {
      auto self = node.lock();
      // The node is alive, so this slot, one of its members, is too.
      if (!self || !slot->armed() || slot->generation_ != generation) return;
      ((*self).*block)();
    };
    handle_ = repeats ? timing.repeatingTimer(interval, std::move(tick))
                      : timing.oneShotTimer(interval, std::move(tick));
  }

  // A one-shot like arm()'s whose pending tick holds `node` strongly. The tick lets go of it as
  // it runs, and clearing the slot releases the timer's block with it, so the node is never kept
  // by its own fired or cancelled timer.
  template <class Node>
  void armHolding(std::shared_ptr<Node> node, const GraphTiming& timing, double delay,
                  void (Node::*block)()) {
    clear();
    const std::uint64_t generation = ++generation_;
    // Shared by the copies of the tick the timer posts; only a tick on the graph queue reads it.
    auto held = std::make_shared<std::shared_ptr<Node>>(std::move(node));
    auto tick = [held, slot = this, generation, block] {
      const std::shared_ptr<Node> self = std::exchange(*held, nullptr);
      if (!self || !slot->armed() || slot->generation_ != generation) return;
      ((*self).*block)();
    };
    handle_ = timing.oneShotTimer(delay, std::move(tick));
  }

 private:
  std::shared_ptr<Scheduled> handle_;
  std::uint64_t generation_ = 0;
};

}  // namespace zanthe
