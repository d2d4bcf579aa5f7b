// ProxyRuleSetProvider: joins the older rule-set provider to the signal graph. It publishes
// `isRuleSetDownloaded` (a rule set has arrived while on) and `isRuleSetEmpty` (that rule set has
// no rules).
//
//   ProxyRuleSetProvider proxy(provider, graphQueue);  // has fired false, true already
//   proxy.setIsEnabled(true);  // reports the next rule set the provider assigns
//
// Construction and switching off fire "not downloaded" and "empty"; a rule set the provider
// already holds when switched on is not reported, and a rule set removed (set to null) changes
// nothing. Both signals fire on every rule set, also when unchanged. The provider assigns its
// rule set on its own queue; when a graph queue is given and that is not it, the reaction is
// posted to the graph queue. Fields are owned by the graph queue: call `setIsEnabled` there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/logging/Logger.hpp"
#include "interfaces/QLPRuleSetProvider.hpp"
#include "platform/Executor.hpp"
#include "platform/Signal.hpp"
#include "signal_processing/GraphNode.hpp"

namespace zanthe {

class ProxyRuleSetProvider final : public GraphNode {
 public:
  static constexpr const char* kName = "ProxyRuleSetProvider";
  static constexpr const char* kLogScope = "ProxyRuleSetProvider";
  // Followed by the number of rules.
  static constexpr const char* kRulesCountLine = "Rules count: ";

  // REQUIRES: ruleSetProvider != nullptr.
  explicit ProxyRuleSetProvider(std::shared_ptr<QLPRuleSetProvider> ruleSetProvider,
                                std::shared_ptr<Executor> graphQueue = nullptr);
  // Ends the observation.
  ~ProxyRuleSetProvider() override;
  ProxyRuleSetProvider(const ProxyRuleSetProvider&) = delete;
  ProxyRuleSetProvider& operator=(const ProxyRuleSetProvider&) = delete;

  const std::string& name() const override { return name_; }
  bool isEnabled() const { return isEnabled_; }
  void setIsEnabled(bool enabled);

  // Both keep their last value; both hold one from construction.
  Signal<bool>& isRuleSetDownloaded() { return outputs_->downloaded; }
  Signal<bool>& isRuleSetEmpty() { return outputs_->empty; }

 private:
  // Shared with posted reactions, which may outlive the proxy.
  struct Outputs {
    Signal<bool> downloaded{/*retainLastValue=*/true};
    Signal<bool> empty{/*retainLastValue=*/true};
    std::shared_ptr<Logger> logger;
    // Bumped at each stop of observing, on the graph queue; a reaction posted under an earlier
    // observation is dropped.
    std::uint64_t observation = 0;
  };

  void reportNoRuleSet();
  void startObserving();
  void stopObserving();

  const std::string name_ = kName;
  bool isEnabled_ = false;
  const std::shared_ptr<Outputs> outputs_;
  const std::shared_ptr<QLPRuleSetProvider> objcRuleSetProvider_;
  const std::shared_ptr<Executor> graphQueue_;
  std::shared_ptr<QLKVObservation> ruleSetProviderObserver_;
};

}  // namespace zanthe
