// QLFenceCheckOutManager: the older engine's fence check-out manager as the newer layer sees it:
// whether a check-out is pending, observable. The pending check-outs themselves, their criterion
// and the check-out actions come with the rule engine.
//
//   bool pending = manager->isCheckOutPending().get();
//   auto token = manager->isCheckOutPending().addObserver(false, onChange);
//
// Written by the manager only, on its own queue; observers run there.
#pragma once

#include "interfaces/QLObservableProperty.hpp"

namespace zanthe {

class QLFenceCheckOutManager {
 public:
  static constexpr const char* kIsCheckOutPendingKeyPath = "isCheckOutPending";

  virtual ~QLFenceCheckOutManager() = default;

  // True while at least one checked-in fence awaits its check-out.
  virtual QLObservableProperty<bool>& isCheckOutPending() = 0;
};

}  // namespace zanthe
