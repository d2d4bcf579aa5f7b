/*
 * Checks what the proxy fires, and in which order, as a fake provider is given rule sets. Both
 * signals feed one list of short codes, so a test compares whole sequences. Without a graph queue
 * the reactions run inline and can be checked at once; the last test uses a manual executor to
 * hold them back.
 */
#include "signal_processing/rules_provider/ProxyRuleSetProvider.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/CapturingLogListener.hpp"
#include "testing/FakeRuleSetProvider.hpp"
#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records both outputs in one sequence: "D1" downloaded true, "E0" empty false, ...
class ProxyRuleSetProviderTest : public ::testing::Test {
 protected:
  // The proxy fires downloaded before empty, so each report appears as a D entry followed by an E
  // entry.
  void record(ProxyRuleSetProvider& proxy) {
    proxy.isRuleSetDownloaded().subscribe(
        owner, [this](const bool& v) { fired.push_back(v ? "D1" : "D0"); });
    proxy.isRuleSetEmpty().subscribe(owner,
                                     [this](const bool& v) { fired.push_back(v ? "E1" : "E0"); });
  }

  std::shared_ptr<FakeRuleSetProvider> provider = std::make_shared<FakeRuleSetProvider>();
  SignalOwner owner;
  std::vector<std::string> fired;
};

TEST_F(ProxyRuleSetProviderTest, ConstructionReportsNothingDownloadedToNoLaterSubscriber) {
  ProxyRuleSetProvider proxy(provider);
  // Subscribing does not replay the retained values: the list stays empty although lastValue()
  // gives both.
  record(proxy);
  EXPECT_THAT(fired, IsEmpty());
  EXPECT_EQ(proxy.isRuleSetDownloaded().lastValue(), false);
  EXPECT_EQ(proxy.isRuleSetEmpty().lastValue(), true);
  EXPECT_EQ(proxy.name(), "ProxyRuleSetProvider");
}

TEST_F(ProxyRuleSetProviderTest, EachRuleSetWhileOnIsReported) {
  LogCapture logs;
  provider->ruleSet().set(FakeRuleSetProvider::ruleSetWithRuleCount(1));  // held before: unseen
  ProxyRuleSetProvider proxy(provider);
  record(proxy);
  proxy.setIsEnabled(true);
  EXPECT_THAT(fired, IsEmpty());

  provider->ruleSet().set(FakeRuleSetProvider::ruleSetWithRuleCount(3));
  provider->ruleSet().set(FakeRuleSetProvider::ruleSetWithRuleCount(0));
  provider->ruleSet().set(nullptr);  // removal changes nothing
  // Three rules give D1 and E0, none gives D1 and E1; the second D1 appears although downloaded
  // was already true.
  EXPECT_THAT(fired, ElementsAre("D1", "E0", "D1", "E1"));
  EXPECT_THAT(logs.messages(ProxyRuleSetProvider::kLogScope),
              ElementsAre("Rules count: 3", "Rules count: 0"));
}

TEST_F(ProxyRuleSetProviderTest, SwitchingOffResetsAndStopsObserving) {
  ProxyRuleSetProvider proxy(provider);
  record(proxy);
  proxy.setIsEnabled(false);  // unchanged: nothing
  proxy.setIsEnabled(true);
  provider->ruleSet().set(FakeRuleSetProvider::ruleSetWithRuleCount(2));
  proxy.setIsEnabled(false);
  provider->ruleSet().set(FakeRuleSetProvider::ruleSetWithRuleCount(2));
  // The rule set assigned after switching off leaves no entry, because the observer is gone by
  // then.
  EXPECT_THAT(fired, ElementsAre("D1", "E0", "D0", "E1"));
  EXPECT_EQ(provider->ruleSet().observationCount(), 0u);

  fired.clear();
  // The provider still holds the set assigned while the proxy was off, yet switching on does not
  // report it; only the five-rule set is.
  proxy.setIsEnabled(true);
  EXPECT_THAT(fired, IsEmpty());
  provider->ruleSet().set(FakeRuleSetProvider::ruleSetWithRuleCount(5));
  EXPECT_THAT(fired, ElementsAre("D1", "E0"));
}

TEST_F(ProxyRuleSetProviderTest, RuleSetsAssignedOffTheGraphQueueAreReportedThere) {
  auto graphQueue = std::make_shared<ManualExecutor>();
  ProxyRuleSetProvider proxy(provider, graphQueue);
  record(proxy);
  proxy.setIsEnabled(true);
  // The executor keeps the posted task until runAll(), so nothing fires at the assignment.
  provider->ruleSet().set(FakeRuleSetProvider::ruleSetWithRuleCount(1));
  EXPECT_THAT(fired, IsEmpty());
  graphQueue->runAll();
  EXPECT_THAT(fired, ElementsAre("D1", "E0"));

  // Posted, then switched off before it ran: the late report would undo the reset.
  provider->ruleSet().set(FakeRuleSetProvider::ruleSetWithRuleCount(0));
  // Called directly, so D0 and E1 come at once; the waiting task then finds its observation number
  // outdated and adds no D1 and E1.
  proxy.setIsEnabled(false);
  graphQueue->runAll();
  EXPECT_THAT(fired, ElementsAre("D1", "E0", "D0", "E1"));
}

}  // namespace
}  // namespace zanthe
