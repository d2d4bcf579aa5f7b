#include "platform/internal/CurrentExecutor.hpp"

#include <cstdio>
#include <exception>

namespace zanthe::internal {
namespace {

thread_local CurrentScope* tCurrent = nullptr;

}  // namespace

CurrentScope::CurrentScope(const void* executor) : executor_(executor), previous_(tCurrent) {
  tCurrent = this;
}

CurrentScope::~CurrentScope() {
  tCurrent = previous_;
}

bool isCurrentOn(const void* executor) {
  for (const CurrentScope* s = tCurrent; s != nullptr; s = s->previous_) {
    if (s->executor_ == executor) return true;
  }
  return false;
}

void runGuarded(const Task& task, const std::string& label) noexcept {
  try {
    task();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zanthe: a block on \"%s\" threw: %s\n", label.c_str(), e.what());
  } catch (...) {
    std::fprintf(stderr, "zanthe: a block on \"%s\" threw a non-standard exception\n",
                 label.c_str());
  }
}

std::exception_ptr runCapturing(const void* executor, const Task& task) {
  CurrentScope scope(executor);
  try {
    task();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace zanthe::internal
