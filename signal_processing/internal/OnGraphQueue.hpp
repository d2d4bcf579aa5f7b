// Runs a node's reaction on the graph's serial executor: inline when there is none or when the
// caller is already on it (so a change made there reacts before the writer goes on), otherwise
// posted there in the order of the changes.
//
//   internal::onGraphQueue(graphQueue_, [signal, value] { signal->fire(value); });
#pragma once

#include <memory>
#include <utility>

#include "platform/Executor.hpp"

namespace zanthe::internal {

inline void onGraphQueue(const std::shared_ptr<Executor>& queue, Task task) {
  if (!queue || queue->isCurrent()) {
    task();
  } else {
    queue->async(std::move(task));
  }
}

}  // namespace zanthe::internal
