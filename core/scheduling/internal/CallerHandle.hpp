// callerHandle: the owner a timer hands to its caller. It shares the timer object but has its own
// count, so the timer knows when its callers let go even while one of its blocks (which holds the
// object itself) is still running, and a release from inside that block stops further ticks.
//
//   auto timer = std::make_shared<MyTimer>(...);
//   return callerHandle(timer);  // the last release calls timer->invalidate()
#pragma once

#include <memory>

namespace zanthe::internal {

template <class T>
std::shared_ptr<T> callerHandle(std::shared_ptr<T> object) {
  T* raw = object.get();
  return std::shared_ptr<T>(raw, [object = std::move(object)](T*) mutable {
    object->invalidate();
    object.reset();
  });
}

}  // namespace zanthe::internal
