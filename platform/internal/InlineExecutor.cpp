#include "platform/internal/InlineExecutor.hpp"

#include "platform/internal/CurrentExecutor.hpp"

namespace zanthe::internal {

std::shared_ptr<Executor> InlineExecutor::shared() {
  static auto* const executor = new std::shared_ptr<Executor>(std::make_shared<InlineExecutor>());
  return *executor;
}

void InlineExecutor::sync(Task task) {
  CurrentScope scope(this);
  task();
}

bool InlineExecutor::isCurrent() const {
  return isCurrentOn(this);
}

}  // namespace zanthe::internal
