// InlineExecutor: runs each block at once on the submitting thread. For library code that settles
// state from a timer or a callback thread and leaves the hop to a real queue to the next step.
//
//   timers.schedule(1.0, std::nullopt, internal::InlineExecutor::shared(), [] { ... });
#pragma once

#include <memory>
#include <string>

#include "platform/Executor.hpp"

namespace zanthe::internal {

class InlineExecutor final : public Executor {
 public:
  static std::shared_ptr<Executor> shared();

  void async(Task task) override { sync(std::move(task)); }
  void sync(Task task) override;
  bool isCurrent() const override;
  const std::string& label() const override { return label_; }

 private:
  const std::string label_ = "inline";
};

}  // namespace zanthe::internal
