// The driver of a retried delivery and the wait for a connection that each attempt makes first.
//
//   retryWithExponentialDelay<Reply>(0, RetryStrategy::tryFor(86400), 30.0,
//                                    [](std::int16_t n) { return attempt(n); }, timers, queue);
//   observeReachability(monitor).then([] { send(); });
//
// Every error of an attempt that is not the last (RetryStrategy) leads to the next attempt after
// retryInterval(next, seed) seconds on `timers`; the last attempt's value or error is the result.
// Reactions to an attempt's end run on `queue`.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "network/RetryStrategy.hpp"
#include "platform/Executor.hpp"
#include "platform/NetworkReachability.hpp"
#include "platform/Promise.hpp"
#include "platform/Timer.hpp"

namespace zanthe {

// `generate` takes the attempt number and returns Promise<T>; it may also throw.
// REQUIRES: `timers` outlives the series.
template <class T, class G>
Promise<T> retryWithExponentialDelay(std::int16_t attempt, RetryStrategy strategy,
                                     double initialDelay, G generate, TimerService& timers,
                                     std::shared_ptr<Executor> queue) {
  const double seed = effectiveRetrySeed(initialDelay);
  Promise<T> tried = [&] {
    try {
      return generate(attempt);
    } catch (...) {
      return Promise<T>::rejected(std::current_exception());
    }
  }();
  if (strategy.isLastAttempt(attempt, seed)) return tried;
  auto [result, resolver] = Promise<T>::pending();
  tried.whenSettled(
      [=, &timers](const typename Promise<T>::Result& outcome) {
        if (outcome) {
          resolver.resolve(outcome);
          return;
        }
        const auto next = static_cast<std::int16_t>(attempt + 1);
        delay(retryInterval(next, seed), timers)
            .whenSettled(
                [=, &timers](const Promise<void>::Result&) {
                  retryWithExponentialDelay<T>(next, strategy, seed, generate, timers, queue)
                      .pipeTo(resolver);
                },
                queue);
      },
      queue);
  return result;
}

// Fulfils once `monitor` reports a connection: at once when it has one; otherwise after its
// reachable callback, with its notifier stopped first. The callback is set before the notifier
// starts and the state is read again after starting, so a change in between is not missed. A
// notifier that cannot start rejects with its error. No time limit: offline, the promise stays
// pending (holding the monitor).
Promise<void> observeReachability(const std::shared_ptr<NetworkReachability>& monitor);

}  // namespace zanthe
