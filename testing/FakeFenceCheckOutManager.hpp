// FakeFenceCheckOutManager: a QLFenceCheckOutManager whose pending state the test assigns.
//
//   auto manager = std::make_shared<FakeFenceCheckOutManager>();
//   manager->isCheckOutPending().set(true);  // notifies its observers
#pragma once

#include "interfaces/QLFenceCheckOutManager.hpp"

namespace zanthe {

class FakeFenceCheckOutManager final : public QLFenceCheckOutManager {
 public:
  QLObservableProperty<bool>& isCheckOutPending() override { return pending_; }

 private:
  QLObservableProperty<bool> pending_{kIsCheckOutPendingKeyPath, false};
};

}  // namespace zanthe
