/*
 * Forwards rule sets from an observed provider to two signals. Switching on registers an observer
 * whose callback takes the rule count and hands the firing over to the graph queue. Switching off
 * resets the signals, ends the observation and moves a counter on, by which late reactions
 * recognise that they are out of date.
 */
#include "signal_processing/rules_provider/ProxyRuleSetProvider.hpp"

#include <utility>

#include "core/logging/LogFactory.hpp"
#include "signal_processing/internal/OnGraphQueue.hpp"

namespace zanthe {

ProxyRuleSetProvider::ProxyRuleSetProvider(std::shared_ptr<QLPRuleSetProvider> ruleSetProvider,
                                           std::shared_ptr<Executor> graphQueue)
    : outputs_(std::make_shared<Outputs>()),
      objcRuleSetProvider_(std::move(ruleSetProvider)),
      graphQueue_(std::move(graphQueue)) {
  outputs_->logger = LogFactory::create(kLogScope);
  reportNoRuleSet();
}

ProxyRuleSetProvider::~ProxyRuleSetProvider() {
  stopObserving();
}

void ProxyRuleSetProvider::setIsEnabled(bool enabled) {
  if (enabled == isEnabled_) return;
  isEnabled_ = enabled;
  if (enabled) {
    startObserving();
  } else {
    // Fired directly, not posted, so the reset is out before setIsEnabled() returns.
    reportNoRuleSet();
    stopObserving();
  }
}

void ProxyRuleSetProvider::reportNoRuleSet() {
  outputs_->downloaded.fire(false);
  outputs_->empty.fire(true);
}

void ProxyRuleSetProvider::startObserving() {
  if (ruleSetProviderObserver_) return;
  ruleSetProviderObserver_ = objcRuleSetProvider_->ruleSet().addObserver(
      false, [outputs = outputs_, queue = graphQueue_, observation = outputs_->observation](
                 const auto&, const auto& ruleSet) {
        if (!ruleSet) return;
        // Read at the assignment, so only the number travels to the graph queue, not the rule set.
        const auto count = ruleSet->ruleCount();
        internal::onGraphQueue(queue, [outputs, count, observation] {
          // A report posted under observation 0 is dropped here once switching off has made the
          // counter 1; otherwise it would overwrite the reset.
          if (outputs->observation != observation) return;
          outputs->logger->info(kRulesCountLine + std::to_string(count));
          outputs->downloaded.fire(true);
          outputs->empty.fire(count == 0);
        });
      });
}

void ProxyRuleSetProvider::stopObserving() {
  // Lets the destructor call this when the proxy is already off, with the counter left as it is.
  if (!ruleSetProviderObserver_) return;
  objcRuleSetProvider_->ruleSet().removeBlockKVObservation(ruleSetProviderObserver_);
  ruleSetProviderObserver_.reset();
  ++outputs_->observation;
}

}  // namespace zanthe
