// SharedSlot: the slot behind a replaceable process-wide instance (`X::shared()` /
// `X::setShared()`): made by a factory on first use, replaceable by hosts and tests, and made
// anew after a reset to nullptr.
//
//   auto& slot = internal::SharedSlot<Battery>::leaked<&makeDefaultBattery>();
//   std::shared_ptr<Battery> battery = slot.get();  slot.set(fake);
//
// Thread-safe: one mutex guards the instance. A replaced instance is released after the mutex,
// so its destructor may use the slot. Slots made with `leaked` are never destroyed, because
// other threads and exit handlers may still ask for the instance while statics are torn down.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace zanthe::internal {

template <class T>
class SharedSlot {
 public:
  using Factory = std::shared_ptr<T> (*)();

  // The one slot of this type and factory, made on first use and never destroyed.
  template <Factory makeDefault>
  static SharedSlot& leaked() {
    static SharedSlot* const slot = new SharedSlot(makeDefault);
    return *slot;
  }

  explicit SharedSlot(Factory makeDefault) : makeDefault_(makeDefault) {}
  SharedSlot(const SharedSlot&) = delete;
  SharedSlot& operator=(const SharedSlot&) = delete;

  // The installed instance, or the default, made now if there is none.
  std::shared_ptr<T> get() {
    std::lock_guard lock(mutex_);
    if (!instance_) instance_ = makeDefault_();
    return instance_;
  }

  // Installs `instance`; nullptr brings the default back at the next `get`.
  void set(std::shared_ptr<T> instance) {
    {
      std::lock_guard lock(mutex_);
      instance_.swap(instance);
    }
    instance.reset();  // the replaced one, outside the lock
  }

  // Installs `instance` unless an instance (installed or default) is there; whether it did.
  bool setIfEmpty(std::shared_ptr<T> instance) {
    std::lock_guard lock(mutex_);
    if (instance_) return false;
    instance_ = std::move(instance);
    return true;
  }

 private:
  const Factory makeDefault_;
  std::mutex mutex_;
  std::shared_ptr<T> instance_;
};

}  // namespace zanthe::internal
