// Signal<T>: a typed publish-subscribe channel. Subscribers are tied to an owner; when the owner
// ends, its subscriptions end with it.
//
//   Signal<int> count;
//   count.subscribe(owner_, [](const int& n) { ... }).filter([](const int& n) { return n > 0; });
//   count.fire(3);
//
// Delivery: `fire` calls every current subscriber synchronously on the calling thread, in the
// order of subscription, before it returns; a subscription chained with `onQueue` instead gets its
// value posted to that executor. A subscriber added during a fire does not get that value.
// `Signal(true)` keeps the last value fired (`lastValue()`); it is handed to a new subscriber only
// through `subscribePast`, never by `subscribe`.
//
// Owners: a `SignalOwner` (typically a member of the subscribing object), or any std::shared_ptr,
// which the signal holds weakly. A shared_ptr owner is kept alive while one of its callbacks runs.
// Destroying a SignalOwner waits for its callbacks running on other threads to return (never for
// one on its own thread), so a callback may safely use the object that holds the SignalOwner.
// REQUIRES: a SignalOwner is not destroyed while holding a lock that one of its callbacks takes.
//
// Thread safety: every member may be called from any thread. The subscriber list is guarded by a
// mutex of the signal, each subscription's settings by a mutex of its own; no callback, filter or
// executor is called while either is held, so callbacks may fire, subscribe and cancel freely.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Executor.hpp"
#include "platform/Timer.hpp"

namespace zanthe {

namespace signal_detail {

// Liveness of a SignalOwner, shared with the subscriptions made with it.
struct OwnerState {
  std::mutex mutex;
  std::condition_variable idle;
  bool alive = true;
  std::vector<std::thread::id> running;  // one entry per callback in progress
};

// Keeps an owner from ending while one of its callbacks runs.
class OwnerLease {
 public:
  explicit OwnerLease(std::shared_ptr<OwnerState> state) : state_(std::move(state)) {}
  explicit OwnerLease(std::shared_ptr<const void> object) : object_(std::move(object)) {}
  OwnerLease(const OwnerLease&) = delete;
  OwnerLease& operator=(const OwnerLease&) = delete;
  ~OwnerLease() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    auto it = std::find(state_->running.begin(), state_->running.end(), std::this_thread::get_id());
    if (it != state_->running.end()) state_->running.erase(it);
    state_->idle.notify_all();
  }

 private:
  std::shared_ptr<OwnerState> state_;
  std::shared_ptr<const void> object_;
};

// A weak reference to either kind of owner.
class OwnerRef {
 public:
  static OwnerRef of(const std::shared_ptr<OwnerState>& state) {
    OwnerRef r;
    r.state_ = state;
    r.identity_ = state;
    return r;
  }
  static OwnerRef of(const std::shared_ptr<const void>& object) {
    OwnerRef r;
    r.object_ = object;
    r.identity_ = object;
    r.isObject_ = true;
    return r;
  }

  bool sameOwner(const OwnerRef& other) const {
    return !identity_.owner_before(other.identity_) && !other.identity_.owner_before(identity_);
  }

  bool expired() const {
    if (isObject_) return object_.expired();
    auto state = state_.lock();
    if (!state) return true;
    std::lock_guard lock(state->mutex);
    return !state->alive;
  }

  // Nothing once the owner has ended.
  std::unique_ptr<OwnerLease> acquire() const {
    if (isObject_) {
      auto object = object_.lock();
      if (!object) return nullptr;
      return std::make_unique<OwnerLease>(std::move(object));
    }
    auto state = state_.lock();
    if (!state) return nullptr;
    {
      std::lock_guard lock(state->mutex);
      if (!state->alive) return nullptr;
      state->running.push_back(std::this_thread::get_id());
    }
    return std::make_unique<OwnerLease>(std::move(state));
  }

 private:
  std::weak_ptr<OwnerState> state_;
  std::weak_ptr<const void> object_;
  std::weak_ptr<const void> identity_;
  bool isObject_ = false;
};

// Runs blocks on the thread that posts them: the target of sample timers of subscriptions that
// have no delivery queue.
class InlineExecutor final : public Executor {
 public:
  void async(Task task) override { run(task); }
  void sync(Task task) override { run(task); }
  bool isCurrent() const override { return depth() > 0; }
  const std::string& label() const override {
    static const std::string kLabel = "signal inline delivery";
    return kLabel;
  }
  static std::shared_ptr<Executor> shared() {
    static const std::shared_ptr<Executor> instance = std::make_shared<InlineExecutor>();
    return instance;
  }

 private:
  static int& depth() {
    thread_local int d = 0;
    return d;
  }
  static void run(Task& task) {
    ++depth();
    struct Exit {
      ~Exit() { --depth(); }
    } exit;
    task();
  }
};

template <class T>
using Payload = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
using UserCallback = std::conditional_t<std::is_void_v<T>, std::function<void()>,
                                        std::function<void(const Payload<T>&)>>;

template <class T>
using UserPredicate = std::conditional_t<std::is_void_v<T>, std::function<bool()>,
                                         std::function<bool(const Payload<T>&)>>;

template <class T>
std::function<void(const Payload<T>&)> wrapCallback(UserCallback<T> f) {
  if constexpr (std::is_void_v<T>) {
    return [f = std::move(f)](const std::monostate&) { f(); };
  } else {
    return f;
  }
}

template <class T>
std::function<bool(const Payload<T>&)> wrapPredicate(UserPredicate<T> f) {
  if constexpr (std::is_void_v<T>) {
    return [f = std::move(f)](const std::monostate&) { return f(); };
  } else {
    return f;
  }
}

template <class T>
struct SignalCore;

inline std::shared_ptr<const void>& lastSubscribed() {
  thread_local std::shared_ptr<const void> last;
  return last;
}

}  // namespace signal_detail

// An owner for subscriptions: ending it ends every subscription made with it.
// Not copyable; each SignalOwner is its own identity.
class SignalOwner {
 public:
  SignalOwner() : state_(std::make_shared<signal_detail::OwnerState>()) {}
  SignalOwner(const SignalOwner&) = delete;
  SignalOwner& operator=(const SignalOwner&) = delete;
  ~SignalOwner() {
    std::unique_lock lock(state_->mutex);
    state_->alive = false;
    const auto self = std::this_thread::get_id();
    state_->idle.wait(lock, [&] {
      return std::all_of(state_->running.begin(), state_->running.end(),
                         [&](std::thread::id id) { return id == self; });
    });
  }

  signal_detail::OwnerRef ref() const { return signal_detail::OwnerRef::of(state_); }

 private:
  std::shared_ptr<signal_detail::OwnerState> state_;
};

// One subscriber of a Signal<T>. Settings are chained on the reference that `subscribe` returns:
//
//   signal.subscribe(owner, cb).filter(pred).onQueue(queue);
//
// The reference stays valid while the subscription lasts, and in any case until the calling
// thread next subscribes to a signal: chain on it at once rather than keeping it. Settings apply
// to values fired after they are set.
template <class T>
class SignalSubscription : public std::enable_shared_from_this<SignalSubscription<T>> {
 public:
  using Value = signal_detail::Payload<T>;
  using Callback = signal_detail::UserCallback<T>;
  using Predicate = signal_detail::UserPredicate<T>;

  SignalSubscription(std::weak_ptr<signal_detail::SignalCore<T>> core,
                     signal_detail::OwnerRef owner, Callback callback, bool once)
      : core_(std::move(core)),
        owner_(std::move(owner)),
        callback_(signal_detail::wrapCallback<T>(std::move(callback))),
        once_(once) {}
  SignalSubscription(const SignalSubscription&) = delete;
  SignalSubscription& operator=(const SignalSubscription&) = delete;

  // Delivers only the values for which `predicate` is true. The predicate runs on the firing
  // thread, before sampling and before the hop to a delivery queue.
  SignalSubscription& filter(Predicate predicate) {
    std::lock_guard lock(mutex_);
    filter_ = signal_detail::wrapPredicate<T>(std::move(predicate));
    return *this;
  }

  // Posts each delivery to `executor` instead of calling the callback on the firing thread.
  // REQUIRES: executor != nullptr.
  SignalSubscription& onQueue(std::shared_ptr<Executor> executor) {
    std::lock_guard lock(mutex_);
    queue_ = std::move(executor);
    return *this;
  }

  // Delivers at most one value per `seconds`: the first value after a quiet period starts a timer,
  // and when it fires the latest value seen since is delivered, on the delivery queue if one is
  // set, otherwise on the thread that runs the timer service's blocks.
  // REQUIRES: seconds > 0; `timers` outlives the subscription.
  SignalSubscription& sample(double seconds, TimerService& timers) {
    std::lock_guard lock(mutex_);
    sampleSeconds_ = seconds;
    timers_ = &timers;
    return *this;
  }

  // Ends the subscription: no callback starts after this returns (one already running on another
  // thread may finish).
  void cancel();

  bool isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
  }

  // Signal's side: handles one fired value.
  void deliver(const Value& value) {
    std::function<bool(const Value&)> filter;
    {
      std::lock_guard lock(mutex_);
      if (cancelled_) return;
      filter = filter_;
    }
    if (filter && !filter(value)) return;
    std::shared_ptr<Executor> queue;
    {
      std::lock_guard lock(mutex_);
      if (cancelled_) return;
      if (timers_ != nullptr) {
        pending_ = value;
        if (sampleArmed_) return;
        sampleArmed_ = true;
        ++sampleGeneration_;
      }
      queue = queue_;
    }
    if (timers_ != nullptr) {
      armSampleTimer(std::move(queue));
    } else {
      dispatch(value, std::move(queue));
    }
  }

  bool ownerExpired() const { return owner_.expired(); }
  bool hasOwner(const signal_detail::OwnerRef& owner) const { return owner_.sameOwner(owner); }

 private:
  // The timer service is called without our lock held: its thread may be delivering a due
  // sample to us at the same moment.
  void armSampleTimer(std::shared_ptr<Executor> queue) {
    std::unique_ptr<TimerHandle> stale;  // declared first: destroyed after the lock is released
    std::weak_ptr<SignalSubscription> weak = this->shared_from_this();
    TimerService* timers = nullptr;
    double seconds = 0;
    std::uint64_t generation = 0;
    {
      std::lock_guard lock(mutex_);
      timers = timers_;
      seconds = sampleSeconds_;
      generation = sampleGeneration_;
    }
    auto target = queue ? std::move(queue) : signal_detail::InlineExecutor::shared();
    auto handle = timers->schedule(seconds, std::nullopt, std::move(target), [weak, generation] {
      if (auto self = weak.lock()) self->sampleDue(generation);
    });
    // Keep the handle only while that timer is still the armed one; otherwise it has fired or
    // been cancelled already, and the handle is released here, outside the lock.
    std::lock_guard lock(mutex_);
    if (!cancelled_ && sampleArmed_ && sampleGeneration_ == generation) {
      sampleTimer_ = std::move(handle);
      return;
    }
    stale = std::move(handle);
  }

  void sampleDue(std::uint64_t generation) {
    std::optional<Value> value;
    std::unique_ptr<TimerHandle> finished;
    {
      std::lock_guard lock(mutex_);
      if (!sampleArmed_ || sampleGeneration_ != generation) return;
      sampleArmed_ = false;
      finished = std::move(sampleTimer_);
      value = std::move(pending_);
      pending_.reset();
    }
    // Already on the delivery queue: the timer targets it.
    if (value) invoke(*value);
  }

  void dispatch(const Value& value, std::shared_ptr<Executor> queue) {
    if (!queue) {
      invoke(value);
      return;
    }
    queue->async([self = this->shared_from_this(), value] { self->invoke(value); });
  }

  void invoke(const Value& value) {
    {
      std::lock_guard lock(mutex_);
      if (cancelled_) return;
    }
    auto lease = owner_.acquire();
    if (!lease) {
      cancel();
      return;
    }
    if (once_ && delivered_.exchange(true)) return;
    if (once_) cancel();
    callback_(value);
  }

  const std::weak_ptr<signal_detail::SignalCore<T>> core_;
  const signal_detail::OwnerRef owner_;
  const std::function<void(const Value&)> callback_;
  const bool once_;
  std::atomic<bool> delivered_{false};

  mutable std::mutex mutex_;  // guards the fields below
  bool cancelled_ = false;
  std::function<bool(const Value&)> filter_;
  std::shared_ptr<Executor> queue_;
  double sampleSeconds_ = 0;
  TimerService* timers_ = nullptr;
  bool sampleArmed_ = false;
  std::uint64_t sampleGeneration_ = 0;
  std::unique_ptr<TimerHandle> sampleTimer_;
  std::optional<Value> pending_;
};

namespace signal_detail {

template <class T>
struct SignalCore {
  explicit SignalCore(bool retain) : retainLastValue(retain) {}

  const bool retainLastValue;
  std::mutex mutex;  // guards the fields below
  std::vector<std::shared_ptr<SignalSubscription<T>>> subscriptions;
  std::optional<Payload<T>> lastValue;

  // REQUIRES: mutex held.
  void pruneEnded() {
    std::erase_if(subscriptions,
                  [](const auto& s) { return s->isCancelled() || s->ownerExpired(); });
  }

  void remove(const SignalSubscription<T>* subscription) {
    std::lock_guard lock(mutex);
    std::erase_if(subscriptions, [&](const auto& s) { return s.get() == subscription; });
  }
};

}  // namespace signal_detail

template <class T>
void SignalSubscription<T>::cancel() {
  // Once marked cancelled, another thread may drop the signal's reference at any moment.
  const auto self = this->shared_from_this();
  std::unique_ptr<TimerHandle> timer;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    cancelled_ = true;
    sampleArmed_ = false;
    pending_.reset();
    timer = std::move(sampleTimer_);
  }
  // Released outside the lock: the timer's block may be waiting for the lock right now.
  timer.reset();
  if (auto core = core_.lock()) core->remove(this);
}

template <class T>
class Signal {
 public:
  using Value = signal_detail::Payload<T>;
  using Callback = signal_detail::UserCallback<T>;
  using Subscription = SignalSubscription<T>;

  // With `retainLastValue`, the signal keeps the last value fired (see `lastValue`).
  explicit Signal(bool retainLastValue = false)
      : core_(std::make_shared<signal_detail::SignalCore<T>>(retainLastValue)) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  Subscription& subscribe(const SignalOwner& owner, Callback callback) {
    return add(owner.ref(), std::move(callback), false);
  }
  template <class U>
  Subscription& subscribe(const std::shared_ptr<U>& owner, Callback callback) {
    return add(objectRef(owner), std::move(callback), false);
  }

  // Delivers one value, then ends.
  Subscription& subscribeOnce(const SignalOwner& owner, Callback callback) {
    return add(owner.ref(), std::move(callback), true);
  }
  template <class U>
  Subscription& subscribeOnce(const std::shared_ptr<U>& owner, Callback callback) {
    return add(objectRef(owner), std::move(callback), true);
  }

  // As `subscribe`, then hands the retained last value, if any, to the new callback at once, on
  // the calling thread (settings chained afterwards do not apply to that replay).
  Subscription& subscribePast(const SignalOwner& owner, Callback callback) {
    return replayTo(add(owner.ref(), std::move(callback), false));
  }
  template <class U>
  Subscription& subscribePast(const std::shared_ptr<U>& owner, Callback callback) {
    return replayTo(add(objectRef(owner), std::move(callback), false));
  }

  void fire(const Value& value) requires(!std::is_void_v<T>) { fireValue(value); }
  void fire() requires std::is_void_v<T> { fireValue(std::monostate{}); }

  // The last value fired; always nothing unless the signal retains it.
  std::optional<Value> lastValue() const requires(!std::is_void_v<T>) {
    std::lock_guard lock(core_->mutex);
    return core_->lastValue;
  }

  void clearLastValue() {
    std::lock_guard lock(core_->mutex);
    core_->lastValue.reset();
  }

  void cancelSubscription(const SignalOwner& owner) { cancelWhere(owner.ref()); }
  template <class U>
  void cancelSubscription(const std::shared_ptr<U>& owner) {
    cancelWhere(objectRef(owner));
  }

  void cancelAllSubscriptions() {
    std::vector<std::shared_ptr<Subscription>> all;
    {
      std::lock_guard lock(core_->mutex);
      all = core_->subscriptions;
    }
    for (const auto& s : all) s->cancel();
  }

  // Subscriptions whose owner is alive and which are not cancelled.
  std::size_t subscriptionCount() const {
    std::lock_guard lock(core_->mutex);
    core_->pruneEnded();
    return core_->subscriptions.size();
  }

 private:
  template <class U>
  static signal_detail::OwnerRef objectRef(const std::shared_ptr<U>& owner) {
    return signal_detail::OwnerRef::of(std::static_pointer_cast<const void>(owner));
  }

  Subscription& add(signal_detail::OwnerRef owner, Callback callback, bool once) {
    auto s = std::make_shared<Subscription>(core_, std::move(owner), std::move(callback), once);
    {
      std::lock_guard lock(core_->mutex);
      core_->pruneEnded();
      core_->subscriptions.push_back(s);
    }
    // Another thread may end the subscription (a once-subscription firing, an owner ending)
    // before the caller has chained its settings; this keeps the returned reference valid until
    // the calling thread subscribes again.
    signal_detail::lastSubscribed() = s;
    return *s;
  }

  Subscription& replayTo(Subscription& s) {
    std::optional<Value> last;
    {
      std::lock_guard lock(core_->mutex);
      last = core_->lastValue;
    }
    if (last) s.deliver(*last);
    return s;
  }

  void fireValue(const Value& value) {
    std::vector<std::shared_ptr<Subscription>> targets;
    {
      std::lock_guard lock(core_->mutex);
      if (core_->retainLastValue) core_->lastValue = value;
      core_->pruneEnded();
      targets = core_->subscriptions;
    }
    for (const auto& s : targets) s->deliver(value);
  }

  void cancelWhere(const signal_detail::OwnerRef& owner) {
    std::vector<std::shared_ptr<Subscription>> matching;
    {
      std::lock_guard lock(core_->mutex);
      for (const auto& s : core_->subscriptions) {
        if (s->hasOwner(owner)) matching.push_back(s);
      }
    }
    for (const auto& s : matching) s->cancel();
  }

  std::shared_ptr<signal_detail::SignalCore<T>> core_;
};

}  // namespace zanthe
