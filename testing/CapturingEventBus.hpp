// CapturingEventBus: an EventBus for tests that keeps every event and counts flushes. While a
// ScopedEventBus lives, its bus is the shared one.
//
//   ScopedEventBus bus;
//   logger->info("hello");
//   LogCentral::sharedInstance().flush();
//   EXPECT_EQ(bus->events().size(), 1u);
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "core/event_bus/EventBus.hpp"

namespace zanthe {

class CapturingEventBus final : public EventBus {
 public:
  void event(Event event) override;
  void flushAll() override;

  std::vector<Event> events() const;
  int flushCount() const;

 private:
  mutable std::mutex mutex_;  // guards events_ and flushCount_
  std::vector<Event> events_;
  int flushCount_ = 0;
};

// Installs a CapturingEventBus for its lifetime, then puts back the dropping default.
class ScopedEventBus {
 public:
  ScopedEventBus();
  ~ScopedEventBus();
  ScopedEventBus(const ScopedEventBus&) = delete;
  ScopedEventBus& operator=(const ScopedEventBus&) = delete;

  CapturingEventBus* operator->() const { return bus_.get(); }
  CapturingEventBus& operator*() const { return *bus_; }

 private:
  std::shared_ptr<CapturingEventBus> bus_;
};

}  // namespace zanthe
