// ImmediateExecutor: runs every block inline on the submitting thread, for tests that want
// effects to happen at once.
//
//   auto now = std::make_shared<ImmediateExecutor>();
//   promise.then([](int v) { ... }, now);  // runs as soon as the promise settles
//
// `isCurrent` is true while one of its blocks runs.
#pragma once

#include <string>

#include "platform/Executor.hpp"

namespace zanthe {

class ImmediateExecutor final : public Executor {
 public:
  explicit ImmediateExecutor(std::string label = "immediate") : label_(std::move(label)) {}

  void async(Task task) override { sync(std::move(task)); }
  void sync(Task task) override;
  bool isCurrent() const override;
  const std::string& label() const override { return label_; }

 private:
  const std::string label_;
};

}  // namespace zanthe
