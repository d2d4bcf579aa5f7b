// Promise<T>: the result of asynchronous work, settled once with a value or an error.
//
//   Promise<int>::async([] { return fetchCount(); })
//       .then([](int n) { show(n); })
//       .catchError([](std::exception_ptr e) { log(Error::from(e)); });
//
// Errors are `std::exception_ptr`s: `rejected(e)` and `Resolver::reject(e)` take any error type
// (an `Error` travels as an `ErrorException`), and a handler tells typed errors apart with
// `std::rethrow_exception`. A callback that throws rejects the promise it returns with that
// exception. Callbacks run on the main queue unless an executor is given, in the order they were
// added; `async` work starts on the user-initiated global queue unless told otherwise. A
// `Promise<void>` carries no value; its callbacks take no argument.
//
// Settling is thread-safe; `T` must be copyable (every callback receives its own copy). A
// pending promise whose every `Resolver` is dropped without settling it is rejected with
// `BrokenPromiseError`, so nothing waits for ever on work that was lost. `wait()` blocks the
// calling thread and does not pump the main queue: never call it on the main queue's thread for a
// chain whose callbacks run there.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Error.hpp"
#include "platform/Executor.hpp"
#include "platform/GlobalQueue.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Timer.hpp"
#include "platform/internal/InlineExecutor.hpp"

namespace zanthe {

// The rejection of `timeout` when the promise did not settle in time.
class PromiseTimeoutError : public std::runtime_error {
 public:
  PromiseTimeoutError() : std::runtime_error("The operation timed out.") {}
};

// The rejection of a pending promise whose resolvers were all dropped.
class BrokenPromiseError : public std::runtime_error {
 public:
  BrokenPromiseError() : std::runtime_error("The promise was abandoned without a result.") {}
};

template <class T>
class Promise;
template <class T>
class Resolver;

namespace promise_detail {

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
template <class T>
using Result = std::expected<Stored<T>, std::exception_ptr>;

template <class R>
struct Unwrap {
  using type = R;
  static constexpr bool isPromise = false;
};
template <class U>
struct Unwrap<Promise<U>> {
  using type = U;
  static constexpr bool isPromise = true;
};

template <class T, class F>
struct ThenReturn {
  using type = std::decay_t<std::invoke_result_t<F&, const T&>>;
};
template <class F>
struct ThenReturn<void, F> {
  using type = std::decay_t<std::invoke_result_t<F&>>;
};

template <class E>
std::exception_ptr toExceptionPtr(E&& error) {
  using D = std::decay_t<E>;
  if constexpr (std::is_same_v<D, std::exception_ptr>) {
    return error ? error : std::make_exception_ptr(std::runtime_error("Unknown error"));
  } else if constexpr (std::is_same_v<D, Error>) {
    return std::make_exception_ptr(ErrorException(std::forward<E>(error)));
  } else {
    return std::make_exception_ptr(std::forward<E>(error));
  }
}

template <class T>
class State {
 public:
  using Callback = std::function<void(const Result<T>&)>;

  // The first result wins; later ones are ignored.
  void settle(Result<T> result) {
    std::unique_lock lock(mutex_);
    if (result_) return;
    result_.emplace(std::move(result));
    settled_.notify_all();
    // Callbacks added while these are dispatched join the end of the list, keeping their order.
    dispatching_ = true;
    while (!callbacks_.empty()) {
      auto due = std::move(callbacks_);
      callbacks_.clear();
      lock.unlock();
      for (auto& [executor, callback] : due) dispatch(executor, std::move(callback));
      lock.lock();
    }
    dispatching_ = false;
  }

  // Runs `callback` on `executor` once settled; inline on the settling thread when null.
  void observe(std::shared_ptr<Executor> executor, Callback callback) {
    {
      std::lock_guard lock(mutex_);
      if (!result_ || dispatching_) {
        callbacks_.emplace_back(std::move(executor), std::move(callback));
        return;
      }
    }
    dispatch(executor, std::move(callback));
  }

  bool isSettled() const {
    std::lock_guard lock(mutex_);
    return result_.has_value();
  }

  std::optional<Result<T>> snapshot() const {
    std::lock_guard lock(mutex_);
    return result_;
  }

  // Waits for the result — for ever, or at most `seconds`; false if the time ran out.
  bool waitSettled(std::optional<double> seconds) const {
    std::unique_lock lock(mutex_);
    const auto settled = [&] { return result_.has_value(); };
    if (!seconds) {
      settled_.wait(lock, settled);
      return true;
    }
    return settled_.wait_for(lock, std::chrono::duration<double>(std::max(0.0, *seconds)), settled);
  }

  // REQUIRES: settled. The result never changes once set, so it is read without the lock.
  const Result<T>& result() const { return *result_; }

 private:
  void dispatch(const std::shared_ptr<Executor>& executor, Callback callback) {
    if (!executor) {
      callback(*result_);
      return;
    }
    executor->async(
        [this, keep = self_.lock(), callback = std::move(callback)] { callback(*result_); });
  }

  template <class>
  friend class zanthe::Promise;

  mutable std::mutex mutex_;  // guards everything below except `self_`, set once at creation
  mutable std::condition_variable settled_;
  std::optional<Result<T>> result_;
  std::vector<std::pair<std::shared_ptr<Executor>, Callback>> callbacks_;
  bool dispatching_ = false;
  std::weak_ptr<State> self_;
};

// Settles `resolver` with what `f(args...)` gives: a value, the result of a returned promise, or
// the exception it throws.
template <class U, class F, class... Args>
void settleWith(const Resolver<U>& resolver, F& f, const Args&... args) {
  using R = std::decay_t<std::invoke_result_t<F&, const Args&...>>;
  try {
    if constexpr (Unwrap<R>::isPromise) {
      std::invoke(f, args...).pipeTo(resolver);
    } else if constexpr (std::is_void_v<R>) {
      std::invoke(f, args...);
      resolver.fulfill();
    } else {
      resolver.fulfill(std::invoke(f, args...));
    }
  } catch (...) {
    resolver.reject(std::current_exception());
  }
}

// Keeps a timer armed until the first of its firing and `finish()`.
class TimerSlot {
 public:
  void hold(std::unique_ptr<TimerHandle> handle) {
    {
      std::lock_guard lock(mutex_);
      if (!finished_) {
        handle_ = std::move(handle);
        return;
      }
    }
    handle.reset();  // cancels, outside the lock
  }
  void finish() {
    std::unique_ptr<TimerHandle> handle;
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
      handle = std::move(handle_);
    }
  }

 private:
  std::mutex mutex_;  // guards handle_ and finished_
  std::unique_ptr<TimerHandle> handle_;
  bool finished_ = false;
};

}  // namespace promise_detail

// Settles the promise it was made with. Copies share the one promise.
template <class T>
class Resolver {
 public:
  using Result = promise_detail::Result<T>;

  template <class V = T>
  requires(!std::is_void_v<V>) void fulfill(std::type_identity_t<V> value) const {
    core_->state->settle(Result(std::move(value)));
  }
  template <class V = T>
  requires std::is_void_v<V>
  void fulfill() const { core_->state->settle(Result()); }
  template <class E>
  void reject(E&& error) const {
    core_->state->settle(
        Result(std::unexpect, promise_detail::toExceptionPtr(std::forward<E>(error))));
  }
  void resolve(const Result& result) const { core_->state->settle(result); }

 private:
  friend class Promise<T>;
  struct Core {
    explicit Core(std::shared_ptr<promise_detail::State<T>> s) : state(std::move(s)) {}
    ~Core() { state->settle(Result(std::unexpect, std::make_exception_ptr(BrokenPromiseError()))); }
    std::shared_ptr<promise_detail::State<T>> state;
  };
  explicit Resolver(std::shared_ptr<promise_detail::State<T>> state)
      : core_(std::make_shared<Core>(std::move(state))) {}

  std::shared_ptr<Core> core_;
};

template <class T>
class Promise {
 public:
  using ValueType = T;
  using Result = promise_detail::Result<T>;

  // A promise settled later through the returned resolver.
  static std::pair<Promise, Resolver<T>> pending() {
    auto state = std::make_shared<promise_detail::State<T>>();
    state->self_ = state;
    return {Promise(state), Resolver<T>(state)};
  }

  template <class V = T>
  requires(!std::is_void_v<V>) static Promise fulfilled(std::type_identity_t<V> value) {
    auto [promise, resolver] = pending();
    resolver.fulfill(std::move(value));
    return promise;
  }
  template <class V = T>
  requires std::is_void_v<V>
  static Promise fulfilled() {
    auto [promise, resolver] = pending();
    resolver.fulfill();
    return promise;
  }
  template <class E>
  static Promise rejected(E&& error) {
    auto [promise, resolver] = pending();
    resolver.reject(std::forward<E>(error));
    return promise;
  }

  // Runs `work` (returning T or Promise<T>, or throwing) on `executor`.
  template <class F>
  static Promise async(
      F work, std::shared_ptr<Executor> executor = globalQueue(QualityOfService::userInitiated)) {
    auto [promise, resolver] = pending();
    executor->async([work = std::move(work), resolver]() mutable {
      promise_detail::settleWith(resolver, work);
    });
    return promise;
  }

  // On fulfilment, runs `f(value)` (or `f()`), which returns U, Promise<U> or nothing; gives a
  // Promise<U> (Promise<void>). A rejection passes through without calling `f`.
  template <class F>
  auto then(F f, std::shared_ptr<Executor> executor = MainQueue::shared()) const {
    using R = typename promise_detail::ThenReturn<T, F>::type;
    using U = typename promise_detail::Unwrap<R>::type;
    auto [next, resolver] = Promise<U>::pending();
    state_->observe(std::move(executor),
                    [f = std::move(f), resolver](const Result& result) mutable {
                      if (!result) {
                        resolver.reject(result.error());
                      } else if constexpr (std::is_void_v<T>) {
                        promise_detail::settleWith(resolver, f);
                      } else {
                        promise_detail::settleWith(resolver, f, *result);
                      }
                    });
    return next;
  }

  // On rejection, runs `f(error)`. The returned promise settles as this one did, after `f`.
  template <class F>
  Promise catchError(F f, std::shared_ptr<Executor> executor = MainQueue::shared()) const {
    auto [next, resolver] = pending();
    state_->observe(std::move(executor),
                    [f = std::move(f), resolver](const Result& result) mutable {
                      if (result) {
                        resolver.resolve(result);
                        return;
                      }
                      try {
                        f(result.error());
                        resolver.resolve(result);
                      } catch (...) {
                        resolver.reject(std::current_exception());
                      }
                    });
    return next;
  }

  // On rejection, runs `f(error)`, which returns T, Promise<T> (nothing for void) or throws, and
  // settles with that; a fulfilment passes through.
  template <class F>
  Promise recover(F f, std::shared_ptr<Executor> executor = MainQueue::shared()) const {
    auto [next, resolver] = pending();
    state_->observe(std::move(executor),
                    [f = std::move(f), resolver](const Result& result) mutable {
                      if (result) {
                        resolver.resolve(result);
                      } else {
                        promise_detail::settleWith(resolver, f, result.error());
                      }
                    });
    return next;
  }

  // Runs `f()` either way; the returned promise then settles as this one did.
  template <class F>
  Promise finally(F f, std::shared_ptr<Executor> executor = MainQueue::shared()) const {
    auto [next, resolver] = pending();
    state_->observe(std::move(executor),
                    [f = std::move(f), resolver](const Result& result) mutable {
                      try {
                        f();
                        resolver.resolve(result);
                      } catch (...) {
                        resolver.reject(std::current_exception());
                      }
                    });
    return next;
  }

  // Fulfils `seconds` after this promise fulfils, with its value; a rejection passes at once.
  // REQUIRES: `timers` outlives the delay.
  Promise delay(double seconds, TimerService& timers = TimerService::system()) const {
    auto [next, resolver] = pending();
    state_->observe(nullptr, [resolver, seconds, &timers](const Result& result) {
      if (!result) {
        resolver.resolve(result);
        return;
      }
      auto slot = std::make_shared<promise_detail::TimerSlot>();
      slot->hold(timers.schedule(seconds, std::nullopt, internal::InlineExecutor::shared(),
                                 [resolver, result, slot] {
                                   slot->finish();
                                   resolver.resolve(result);
                                 }));
    });
    return next;
  }

  // Settles as this promise does, unless `seconds` pass first: then rejects with
  // PromiseTimeoutError. REQUIRES: `timers` outlives the wait.
  Promise timeout(double seconds, TimerService& timers = TimerService::system()) const {
    auto [next, resolver] = pending();
    auto slot = std::make_shared<promise_detail::TimerSlot>();
    slot->hold(timers.schedule(seconds, std::nullopt, internal::InlineExecutor::shared(),
                               [resolver, slot] {
                                 slot->finish();
                                 resolver.reject(PromiseTimeoutError());
                               }));
    state_->observe(nullptr, [resolver, slot](const Result& result) {
      slot->finish();
      resolver.resolve(result);
    });
    return next;
  }

  // Calls `callback(result)` once settled, on `executor` (inline on the settling thread when
  // null). The building block for bridging to completion handlers.
  void whenSettled(std::function<void(const Result&)> callback,
                   std::shared_ptr<Executor> executor = MainQueue::shared()) const {
    state_->observe(std::move(executor), std::move(callback));
  }

  // Settles `resolver` as this promise settles.
  void pipeTo(const Resolver<T>& resolver) const {
    state_->observe(nullptr, [resolver](const Result& result) { resolver.resolve(result); });
  }

  // Blocks until settled; returns the value or throws the error.
  T wait() const {
    state_->waitSettled(std::nullopt);
    const Result& result = state_->result();
    if (!result) std::rethrow_exception(result.error());
    if constexpr (!std::is_void_v<T>) return *result;
  }
  // Blocks until settled or `seconds` have passed; the result if settled.
  std::optional<Result> waitFor(double seconds) const {
    if (!state_->waitSettled(seconds)) return std::nullopt;
    return state_->result();
  }

  bool isPending() const { return !state_->isSettled(); }
  bool isFulfilled() const {
    auto result = state_->snapshot();
    return result && result->has_value();
  }
  bool isRejected() const {
    auto result = state_->snapshot();
    return result && !result->has_value();
  }
  // The result so far: nothing while pending.
  std::optional<Result> result() const { return state_->snapshot(); }

 private:
  explicit Promise(std::shared_ptr<promise_detail::State<T>> state) : state_(std::move(state)) {}

  std::shared_ptr<promise_detail::State<T>> state_;
};

// Fulfils with every value, in the order of `promises`, once all have fulfilled; rejects with the
// first rejection. An empty list fulfils at once.
template <class T>
auto all(std::vector<Promise<T>> promises) {
  using Out = std::conditional_t<std::is_void_v<T>, void, std::vector<T>>;
  auto [combined, resolver] = Promise<Out>::pending();
  struct Gather {
    std::mutex mutex;  // guards values and remaining
    std::vector<std::optional<promise_detail::Stored<T>>> values;
    std::size_t remaining;
  };
  auto gather = std::make_shared<Gather>();
  gather->values.resize(promises.size());
  gather->remaining = promises.size();
  const auto finish = [gather, resolver] {
    if constexpr (std::is_void_v<T>) {
      resolver.fulfill();
    } else {
      std::vector<T> values;
      values.reserve(gather->values.size());
      for (auto& value : gather->values) values.push_back(std::move(*value));
      resolver.fulfill(std::move(values));
    }
  };
  if (promises.empty()) finish();
  for (std::size_t i = 0; i < promises.size(); ++i) {
    promises[i].whenSettled(
        [gather, resolver, finish, i](const typename Promise<T>::Result& result) {
          if (!result) {
            resolver.reject(result.error());
            return;
          }
          {
            std::lock_guard lock(gather->mutex);
            gather->values[i] = *result;
            if (--gather->remaining > 0) return;
          }
          finish();
        },
        nullptr);
  }
  return combined;
}

// Fulfils `seconds` from now. REQUIRES: `timers` outlives the delay.
inline Promise<void> delay(double seconds, TimerService& timers = TimerService::system()) {
  return Promise<void>::fulfilled().delay(seconds, timers);
}

// Calls `factory` (returning Promise<T>, or T, or throwing) on `executor` until an attempt
// fulfils or `attempts` tries (the first included) have failed, waiting `delaySeconds` between
// tries; settles with the fulfilment or the last error. REQUIRES: `timers` outlives the retries.
template <class F>
auto retry(int attempts, double delaySeconds, F factory,
           TimerService& timers = TimerService::system(),
           std::shared_ptr<Executor> executor = MainQueue::shared()) {
  using T = typename promise_detail::Unwrap<std::decay_t<std::invoke_result_t<F&>>>::type;
  struct Retry : std::enable_shared_from_this<Retry> {
    Retry(F f, double d, TimerService& t, std::shared_ptr<Executor> e, Resolver<T> r)
        : factory(std::move(f)),
          delaySeconds(d),
          timers(t),
          executor(std::move(e)),
          resolver(std::move(r)) {}
    F factory;
    const double delaySeconds;
    TimerService& timers;
    const std::shared_ptr<Executor> executor;
    const Resolver<T> resolver;

    void attempt(int left) {
      executor->async([self = this->shared_from_this(), left] {
        auto [tried, triedResolver] = Promise<T>::pending();
        promise_detail::settleWith(triedResolver, self->factory);
        tried.whenSettled(
            [self, left](const typename Promise<T>::Result& result) {
              if (result || left <= 1) {
                self->resolver.resolve(result);
                return;
              }
              delay(self->delaySeconds, self->timers)
                  .whenSettled([self, left](const auto&) { self->attempt(left - 1); }, nullptr);
            },
            nullptr);
      });
    }
  };
  auto [promise, resolver] = Promise<T>::pending();
  std::make_shared<Retry>(std::move(factory), delaySeconds, timers, std::move(executor), resolver)
      ->attempt(std::max(1, attempts));
  return promise;
}

}  // namespace zanthe
