// Signal additions: `signal << value` fires a signal; `createConditionalSignal` derives a signal
// whose values pass through a decision; `distinctUntilChanged` derives one that fires only on
// change.
//
//   auto changes = distinctUntilChanged(accuracySignal);  // 1,1,2,2,1 fired gives 1,2,1
//   changes->subscribe(owner_, [](const int& a) { ... });
//
// A derived signal retains the last value it fired, which is the decision's whole memory. The
// source's subscription holds the derived signal and the decision, so the derivation lasts as long
// as the source does. Values arrive on the thread on which the source fires them; a source fired
// from several threads at once may hand the decision a `previous` that is already stale.
#pragma once

#include <concepts>
#include <functional>
#include <memory>

#include "platform/Signal.hpp"

namespace zanthe {

// Fires `signal` with `value`, exactly as `signal.fire(value)`.
template <class T>
Signal<T>& operator<<(Signal<T>& signal, const typename Signal<T>::Value& value) {
  signal.fire(value);
  return signal;
}

template <class T>
using SignalDecision = std::function<void(Signal<T>& derived, const T& previous, const T& next)>;

// The first value the source fires always passes. Every later value goes to `decision` with the
// last value the derived signal fired (not the source's last value); the decision passes a value
// on by firing the derived signal itself, or stays silent.
template <class T>
std::shared_ptr<Signal<T>> createConditionalSignal(Signal<T>& source, SignalDecision<T> decision) {
  auto derived = std::make_shared<Signal<T>>(/*retainLastValue=*/true);
  source.subscribe(derived, [derived, decision = std::move(decision)](const T& next) {
    if (auto previous = derived->lastValue()) {
      decision(*derived, *previous, next);
    } else {
      derived->fire(next);
    }
  });
  return derived;
}

template <std::equality_comparable T>
std::shared_ptr<Signal<T>> distinctUntilChanged(Signal<T>& source) {
  return createConditionalSignal<T>(source,
                                    [](Signal<T>& derived, const T& previous, const T& next) {
                                      if (!(previous == next)) derived << next;
                                    });
}

}  // namespace zanthe
