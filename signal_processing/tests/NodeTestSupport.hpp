// Test support for the signal-graph nodes: a fresh shared context whose configuration a test
// edits, manual time and timers whose ticks land on a manual graph queue, and a recorder of what
// a signal fires.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/context/ZantheSDKContext.hpp"
#include "core/scheduling/DefaultScheduler.hpp"
#include "platform/Location.hpp"
#include "platform/Signal.hpp"
#include "signal_processing/graph/GraphTiming.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe::testing_support {

// Installs a context that touches nothing outside (its installation reference is fixed) as the
// shared one for the test's life, and puts the previous one back afterwards.
class ScopedContext {
 public:
  ScopedContext() : previous_(ZantheSDKContext::shared()) {
    context_ = std::make_shared<ZantheSDKContext>(ZantheSDKContext::Environment{});
    context_->setInstallRef(*Uuid::fromString("00000000-0000-4000-8000-000000000001"));
    ZantheSDKContext::setShared(context_);
  }
  ~ScopedContext() { ZantheSDKContext::setShared(previous_); }
  ScopedContext(const ScopedContext&) = delete;
  ScopedContext& operator=(const ScopedContext&) = delete;

  ZantheSDKContext& operator*() const { return *context_; }
  ZantheSDKContext* operator->() const { return context_.get(); }

  // Replaces the running configuration with an edited copy, as an import would.
  void configure(const std::function<void(Configuration&)>& edit) const {
    Configuration next = context_->configuration();
    edit(next);
    context_->setConfiguration(std::move(next));
  }

 private:
  std::shared_ptr<ZantheSDKContext> previous_;
  std::shared_ptr<ZantheSDKContext> context_;
};

// Manual time: the date generator and the platform clock are one ManualClock; the scheduler's
// timers run on a ManualTimerService and hop onto `queue`, a ManualExecutor that the test (or
// `advance`) drains.
struct ManualTime {
  ManualClock clock;
  ManualTimerService timers{clock};
  std::shared_ptr<ImmediateExecutor> inline_ = std::make_shared<ImmediateExecutor>();
  std::shared_ptr<ManualExecutor> queue = std::make_shared<ManualExecutor>("graph");
  std::shared_ptr<DefaultScheduler> scheduler =
      std::make_shared<DefaultScheduler>(DispatchTimerContext{&timers, inline_, inline_});

  GraphTiming timing() {
    return GraphTiming{.dateGenerator = [this] { return clock.now(); },
                       .platformClock = &clock,
                       .scheduler = scheduler,
                       .queue = queue};
  }

  // Moves time one second at a time, running what each second's ticks posted to the queue.
  void advance(double seconds) {
    for (double done = 0; done < seconds; done += 1.0) {
      timers.advance(std::min(1.0, seconds - done));
      queue->runAll();
    }
  }

  Location fix(double horizontalAccuracy, double ageSeconds = 0) const {
    return Location{.coordinate = {50.0, 10.0},
                    .horizontalAccuracy = horizontalAccuracy,
                    .timestamp = clock.now().adding(-ageSeconds)};
  }
};

// Every value a signal fires after the recorder subscribes.
template <class T>
struct Recorder {
  SignalOwner owner;
  std::vector<T> values;
  explicit Recorder(Signal<T>& signal) {
    signal.subscribe(owner, [this](const T& v) { values.push_back(v); });
  }
  std::vector<T> take() { return std::exchange(values, {}); }
};

}  // namespace zanthe::testing_support
