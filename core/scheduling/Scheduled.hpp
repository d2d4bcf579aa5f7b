// Scheduled: the handle of a timer. The timer runs as long as someone holds the handle;
// `invalidate()` or releasing the last holder stops it for good.
//
//   std::shared_ptr<Scheduled> timer = Scheduler::current()->scheduledTimer(30, true, tick);
//   timer.reset();  // stops the timer
#pragma once

namespace zanthe {

class Scheduled {
 public:
  virtual ~Scheduled() = default;
  // Stops the timer; no tick starts its block afterwards. Harmless when called again, after a
  // one-shot timer has fired, or from inside the timer's own block.
  virtual void invalidate() = 0;
};

}  // namespace zanthe
