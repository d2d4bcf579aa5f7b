// Scheduler: the process-wide timer factory that components make their timers through.
//
//   auto timer = Scheduler::current()->scheduledTimer(5, false, [] { ... });
//   Scheduler::setCurrent(std::make_shared<DefaultScheduler>(testContext));  // tests, hosts
//
// A DefaultScheduler until replaced. Reading and replacing are safe from any thread (a mutex);
// a replacement affects only timers made afterwards.
#pragma once

#include <memory>

#include "core/scheduling/TimerScheduler.hpp"

namespace zanthe {

class Scheduler {
 public:
  static std::shared_ptr<TimerScheduler> current();
  // nullptr puts a DefaultScheduler back.
  static void setCurrent(std::shared_ptr<TimerScheduler> scheduler);
};

}  // namespace zanthe
