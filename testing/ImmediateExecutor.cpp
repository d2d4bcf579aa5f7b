/*
 * Runs each task within a CurrentScope for this executor, which isCurrent then checks for.
 */
#include "testing/ImmediateExecutor.hpp"

#include "platform/internal/CurrentExecutor.hpp"

namespace zanthe {

void ImmediateExecutor::sync(Task task) {
  internal::CurrentScope scope(this);
  task();
}

bool ImmediateExecutor::isCurrent() const {
  return internal::isCurrentOn(this);
}

}  // namespace zanthe
