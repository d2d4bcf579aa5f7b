// QLObservableProperty<V>: a property of an older-layer object that others observe by blocks, the
// typed form of key-value observation. Every assignment (also of an equal value) calls each live
// handler with the old and the new value, synchronously on the assigning thread, before `set`
// returns; handlers run in the order they were added.
//
//   QLObservableProperty<std::shared_ptr<const QLRuleSet>> ruleSet{"ruleSet"};
//   auto token = ruleSet.addObserver(false, [](const auto& old, const auto& now) { ... });
//   ruleSet.removeBlockKVObservation(token);
//
// "Nothing" is part of V: a null pointer or an empty std::optional. With initial delivery the
// handler is called once at once with the current value as both old and new.
//
// Threads: a mutex guards the value and the handler list; no handler runs under it, so handlers
// may read the property, assign it (they see their own nested notification first) and add or
// remove observations. Once `removeBlockKVObservation` has returned, the handler is not called
// for later assignments; one already running on another thread finishes.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zanthe {

// The token of one observation; only the property that issued it can end it.
class QLKVObservation {
 public:
  virtual ~QLKVObservation() = default;
};

template <class V>
class QLObservableProperty {
 public:
  using Value = V;
  using Handler = std::function<void(const V& oldValue, const V& newValue)>;

  explicit QLObservableProperty(std::string keyPath, V initial = V{})
      : keyPath_(std::move(keyPath)), value_(std::move(initial)) {}
  QLObservableProperty(const QLObservableProperty&) = delete;
  QLObservableProperty& operator=(const QLObservableProperty&) = delete;

  // The name observers know the property by.
  const std::string& keyPath() const { return keyPath_; }

  V get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  void set(V value) {
    V old;
    std::vector<std::shared_ptr<Observation>> targets;
    {
      std::lock_guard lock(mutex_);
      old = std::exchange(value_, value);
      targets = observations_;
    }
    for (const auto& o : targets) {
      if (o->live.load()) o->handler(old, value);
    }
  }

  // REQUIRES: handler is callable.
  std::shared_ptr<QLKVObservation> addObserver(bool initial, Handler handler) {
    auto observation = std::make_shared<Observation>(std::move(handler));
    V current;
    {
      std::lock_guard lock(mutex_);
      observations_.push_back(observation);
      current = value_;
    }
    if (initial) observation->handler(current, current);
    return observation;
  }

  // Ends the observation of `token`; a token of another property or one already ended is ignored.
  void removeBlockKVObservation(const std::shared_ptr<QLKVObservation>& token) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(observations_.begin(), observations_.end(),
                           [&](const auto& o) { return o.get() == token.get(); });
    if (it == observations_.end()) return;
    (*it)->live.store(false);
    observations_.erase(it);
  }

  std::size_t observationCount() const {
    std::lock_guard lock(mutex_);
    return observations_.size();
  }

 private:
  struct Observation final : QLKVObservation {
    explicit Observation(Handler h) : handler(std::move(h)) {}
    const Handler handler;
    std::atomic<bool> live{true};
  };

  const std::string keyPath_;
  mutable std::mutex mutex_;  // guards value_ and observations_
  V value_;
  std::vector<std::shared_ptr<Observation>> observations_;
};

}  // namespace zanthe
