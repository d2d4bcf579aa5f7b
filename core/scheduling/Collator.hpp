// Collator<T>: a batcher. Producers push objects; the collator keeps them in a bounded queue and
// hands them to its delegate at most `batchSize` at a time, oldest first. A batch leaves the queue
// only when the delegate reports it delivered.
//
//   auto normal = Collator<Event>::create("normal");
//   normal->setDelegate(telemetry);  normal->push(event);
//
// A flush starts when `batchSize` objects are waiting (on the environment's flush queue), when a
// repeating `timeout` timer finds more than `timeout` seconds passed since the last push or flush
// start (on the timer's thread), and on `flushAll()` (on the caller's thread, which may wait for a
// batch in flight). It runs only while the application is in the foreground or the battery is
// charging, and only one batch is with the delegate at a time. A drain (`flushAll`) goes on after
// each delivered batch until less than a full batch was left and that remainder went too.
//
// Delivery removes exactly the delivered objects, even if the queue was cleared or trimmed
// meanwhile. A batch whose completion does not come within the environment's completion timeout
// counts as failed; a completion that arrives later is ignored, except that a late success still
// removes the objects it delivered (if they are queued), so they are not sent twice.
//
// Threads: every member may be called from any thread. The pending objects are a ThreadSafeQueue;
// `writeMutex_` makes each write to it (append, clear, removal of a delivered batch) one step.
// `mutex_` guards the delegate and the timer handles; `timeoutMutex_` keeps the running timer in
// step with `timeout`. `isFlushing`, `batchSize`, `timeout`, `queueSize` and the date of the last
// object are atomics. No delegate call happens under a mutex, and no timer is released under
// `mutex_`. The flush semaphore is held from the start of a flush until its completion (or its
// completion timeout); a flush that finds it taken returns at once rather than block a thread.
//
// The timer refers to the collator weakly: releasing the last owner stops it.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/logging/LogFactory.hpp"
#include "core/scheduling/CollatorDelegate.hpp"
#include "core/scheduling/CollatorEnvironment.hpp"
#include "core/scheduling/Scheduler.hpp"
#include "core/support/queue/ThreadSafeQueue.hpp"
#include "platform/Semaphore.hpp"

namespace zanthe {

template <class T>
class Collator : public std::enable_shared_from_this<Collator<T>> {
 public:
  static constexpr double kDefaultTimeout = 30.0;
  static constexpr std::int64_t kDefaultBatchSize = 25;
  static constexpr std::int64_t kDefaultQueueSize = ThreadSafeQueue<T>::kDefaultBufferSize;
  static constexpr const char* kQueueLabel = "com.qlzanthe.QLZantheSDK.eventQueue";
  static constexpr const char* kLogScope = "Telemetry";

  // A collator with the defaults, whose `timeout` timer runs from now.
  // REQUIRES: environment.clock, flushQueue and applicationState are set.
  static std::shared_ptr<Collator> create(
      std::string name, CollatorEnvironment environment = CollatorEnvironment::system()) {
    auto collator =
        std::shared_ptr<Collator>(new Collator(std::move(name), std::move(environment)));
    collator->didUpdateTimeout();
    return collator;
  }

  Collator(const Collator&) = delete;
  Collator& operator=(const Collator&) = delete;

  const std::string& name() const { return name_; }

  // Queues the object (the queue drops its 128 oldest first when full) and starts a flush in the
  // background once a full batch is waiting. Never waits for a delivery.
  void push(T object) {
    dateOfLastObject_.store(now());
    {
      std::lock_guard lock(writeMutex_);
      objects_.append(Entry{nextSequence_++, std::move(object)});
    }
    didUpdateObjectArray(false);
  }

  // A draining flush on the caller's thread.
  void flushAll() { flush(true); }

  // Drops every pending object unsent. A batch in flight is not recalled.
  void clear() {
    {
      std::lock_guard lock(writeMutex_);
      objects_.removeAll();
    }
    didUpdateObjectArray(false);
  }

  std::int64_t count() const { return objects_.count(); }
  bool isFlushing() const { return isFlushing_.load(); }

  std::shared_ptr<CollatorDelegate<T>> delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_;
  }
  // Held strongly.
  void setDelegate(std::shared_ptr<CollatorDelegate<T>> delegate) {
    std::shared_ptr<CollatorDelegate<T>> previous;
    std::lock_guard lock(mutex_);
    previous = std::exchange(delegate_, std::move(delegate));
  }

  double timeout() const { return timeout_.load(); }
  // A new value restarts the timer from now (none when not above 0); the same value leaves the
  // running timer alone.
  void setTimeout(double seconds) {
    std::lock_guard lock(timeoutMutex_);
    const double old = timeout_.exchange(seconds);
    if (old != seconds) didUpdateTimeout();
  }

  // 0 or less: nothing is ever flushed.
  std::int64_t batchSize() const { return batchSize_.load(); }
  void setBatchSize(std::int64_t size) { batchSize_.store(size); }

  // The queue's capacity, never below 256.
  std::int64_t queueSize() const { return queueSize_.load(); }
  void setQueueSize(std::int64_t size) {
    if (queueSize_.exchange(size) != size) objects_.setBufferSize(size);
  }

  // One flush attempt on the calling thread; `drain` asks that a remainder smaller than a batch
  // follows a delivered batch.
  void flush(bool drain) {
    if (!gateIsOpen()) return;
    if (isFlushing_.load()) return;
    // Another flush holding the semaphore is the same case as `isFlushing_`: its completion
    // submits the next one. Waiting here instead would park a pool thread per caller, and once
    // every pool thread waits, the completion that releases the semaphore can never run.
    if (!flushSemaphore_.wait(0.0)) return;
    dateOfLastObject_.store(now());
    isFlushing_.store(true);

    const auto delegate = this->delegate();
    std::vector<Entry> batch = delegate ? objects_.first(batchSize_.load()) : std::vector<Entry>{};
    if (batch.empty()) {
      isFlushing_.store(false);
      flushSemaphore_.signal();
      return;
    }

    auto flight = std::make_shared<Flight>(static_cast<std::int64_t>(batch.size()),
                                           batch.back().sequence, drain);
    std::vector<T> objects;
    objects.reserve(batch.size());
    for (auto& entry : batch) objects.push_back(std::move(entry.object));
    armCompletionDeadline(flight);

    std::weak_ptr<Collator> weak = this->weak_from_this();
    delegate->collatorShouldFlush(objects, [weak, flight](bool success) {
      if (auto self = weak.lock()) self->didComplete(*flight, success, false);
    });
  }

 private:
  struct Entry {
    std::uint64_t sequence;
    T object;
  };

  // One batch handed to the delegate. `settled` makes its first outcome (completion or deadline)
  // the only one that changes the collator's state.
  struct Flight {
    Flight(std::int64_t count, std::uint64_t last, bool drainFlag)
        : size(count), lastSequence(last), drain(drainFlag) {}
    const std::int64_t size;
    const std::uint64_t lastSequence;
    const bool drain;
    std::atomic<bool> settled{false};
  };

  Collator(std::string name, CollatorEnvironment environment)
      : name_(std::move(name)),
        environment_(std::move(environment)),
        logger_(LogFactory::create(kLogScope)),
        objects_(kQueueLabel, QualityOfService::background, kDefaultQueueSize),
        dateOfLastObject_(now()) {}

  double now() const { return environment_.clock->now().secondsSinceReferenceDate; }

  std::shared_ptr<TimerScheduler> scheduler() const {
    return environment_.scheduler ? environment_.scheduler : Scheduler::current();
  }

  bool gateIsOpen() const {
    if (environment_.applicationState() == SDKApplicationState::foreground) return true;
    const auto battery = environment_.battery ? environment_.battery : Battery::shared();
    return battery->state() == BatteryState::charging;
  }

  // The size trigger.
  void didUpdateObjectArray(bool drain) {
    const std::int64_t size = batchSize_.load();
    if (size <= 0) return;
    if (objects_.count() >= size) {
      submitFlush(false);
    } else if (drain && objects_.count() > 0) {
      submitFlush(true);
    }
  }

  void submitFlush(bool drain) {
    environment_.flushQueue->async([weak = this->weak_from_this(), drain] {
      if (auto self = weak.lock()) self->flush(drain);
    });
  }

  // REQUIRES: timeoutMutex_ is held, so the timer in place always matches `timeout_`.
  void didUpdateTimeout() {
    const double seconds = timeout_.load();
    std::shared_ptr<Scheduled> timer;
    if (seconds > 0) {
      timer = scheduler()->scheduledTimer(seconds, true, [weak = this->weak_from_this()] {
        if (auto self = weak.lock()) self->didTimeout();
      });
    }
    {
      std::lock_guard lock(mutex_);
      std::swap(timer_, timer);
    }
    timer.reset();  // stops the previous timer, outside the lock
  }

  void didTimeout() {
    const double seconds = timeout_.load();
    if (seconds <= 0) return;
    if (now() - dateOfLastObject_.load() > seconds) flush(false);
  }

  void armCompletionDeadline(const std::shared_ptr<Flight>& flight) {
    const double limit = environment_.completionTimeout;
    if (!std::isfinite(limit) || limit <= 0) return;
    // The deadline holds the flight itself: a delegate that drops its completion uncalled must
    // still not leave the collator flushing for good.
    auto deadline =
        scheduler()->scheduledTimer(limit, false, [weak = this->weak_from_this(), flight] {
          if (auto self = weak.lock()) self->didComplete(*flight, false, true);
        });
    {
      std::lock_guard lock(mutex_);
      std::swap(completionDeadline_, deadline);
    }
  }

  void didComplete(Flight& flight, bool success, bool timedOut) {
    if (flight.settled.exchange(true)) {
      // Too late to count: another attempt may already be under way. A delivered batch still
      // leaves the queue.
      if (success) removeDelivered(flight);
      return;
    }
    std::shared_ptr<Scheduled> deadline;
    {
      std::lock_guard lock(mutex_);
      deadline = std::move(completionDeadline_);
    }
    deadline.reset();  // may be the timer whose block is running: allowed

    if (timedOut) {
      logger_->warn("Collator \"" + name_ + "\" got no answer for a batch within " +
                    std::to_string(environment_.completionTimeout) +
                    " s; it stays queued and will be offered again");
    }
    if (success) removeDelivered(flight);
    isFlushing_.store(false);
    // Released before the follow-up flush is submitted, so that flush finds the semaphore free.
    flushSemaphore_.signal();
    if (success) {
      didUpdateObjectArray(flight.drain);
      if (auto delegate = this->delegate()) delegate->collatorDidFlushObjects(true);
    }
  }

  // Removes the flight's objects that are still queued. Sequences grow from the front to the
  // back, so those are a prefix of the queue no longer than the batch; objects dropped or cleared
  // meanwhile are gone already, and nothing pushed later is touched.
  void removeDelivered(const Flight& flight) {
    std::lock_guard lock(writeMutex_);
    const auto front = objects_.first(flight.size);
    std::int64_t delivered = 0;
    for (const auto& entry : front) {
      if (entry.sequence > flight.lastSequence) break;
      ++delivered;
    }
    objects_.removeFirst(delivered);
  }

  const std::string name_;
  const CollatorEnvironment environment_;
  const std::shared_ptr<Logger> logger_;

  Semaphore flushSemaphore_{1};
  ThreadSafeQueue<Entry> objects_;
  std::mutex writeMutex_;  // makes each write to objects_ one step; guards nextSequence_
  std::uint64_t nextSequence_ = 0;

  std::atomic<bool> isFlushing_{false};
  std::atomic<double> dateOfLastObject_;  // seconds since the reference date
  std::atomic<double> timeout_{kDefaultTimeout};
  std::atomic<std::int64_t> batchSize_{kDefaultBatchSize};
  std::atomic<std::int64_t> queueSize_{kDefaultQueueSize};

  std::mutex timeoutMutex_;   // serialises changes of timeout_ with the timer they start
  mutable std::mutex mutex_;  // guards the fields below
  std::shared_ptr<CollatorDelegate<T>> delegate_;
  std::shared_ptr<Scheduled> timer_;
  std::shared_ptr<Scheduled> completionDeadline_;
};

}  // namespace zanthe
