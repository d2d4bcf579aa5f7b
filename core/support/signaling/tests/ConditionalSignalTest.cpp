/*
 * Checks the derived signals: which values pass, what the decision is shown as the previous value,
 * and how long a derivation lasts. Most tests fire a list of integers into a source and compare it
 * with what a subscriber of the derived signal records.
 */
#include "core/support/signaling/ConditionalSignal.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

template <class T>
std::shared_ptr<std::vector<T>> record(Signal<T>& signal, const SignalOwner& owner) {
  // Shared between the subscription and the caller, so the list stays valid whichever goes first.
  // Subscribe before firing, or the early values are missed.
  auto seen = std::make_shared<std::vector<T>>();
  signal.subscribe(owner, [seen](const T& v) { seen->push_back(v); });
  return seen;
}

TEST(ConditionalSignalTest, ArrowFiresEveryCurrentSubscriber) {
  Signal<std::string> signal;
  SignalOwner owner;
  auto first = record(signal, owner);
  auto second = record(signal, owner);
  signal << "a"
         << "b";
  EXPECT_THAT(*first, ElementsAre("a", "b"));
  EXPECT_THAT(*second, ElementsAre("a", "b"));
}

TEST(ConditionalSignalTest, DecisionsSeeTheLastPassedValue) {
  // In the first case 0 passes as the first value, 3 does not (3 - 0), 7 does (7 - 0), 9 does not
  // (9 - 7) and 13 does (13 - 7 = 6). In the second, 1 passes undoubled because the first value
  // skips the decision; 2 and 3 then give 4 and 6.
  struct Case {
    const char* name;
    SignalDecision<int> decision;
    std::vector<int> fired;
    std::vector<int> passed;
  } cases[] = {
      {"passes on a rise of more than 5",
       [](Signal<int>& d, const int& p, const int& v) {
         if (v - p > 5) d << v;
       },
       {0, 3, 7, 9, 13},
       {0, 7, 13}},
      {"doubles what it passes",
       [](Signal<int>& d, const int&, const int& v) { d << v * 2; },
       {1, 2, 3},
       {1, 4, 6}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Signal<int> source;
    std::vector<std::pair<int, int>> seenByDecision;
    auto derived =
        createConditionalSignal<int>(source, [&](Signal<int>& d, const int& p, const int& v) {
          seenByDecision.emplace_back(p, v);
          c.decision(d, p, v);
        });
    SignalOwner owner;
    auto passed = record(*derived, owner);
    for (int v : c.fired) source << v;
    EXPECT_THAT(*passed, ElementsAreArray(c.passed));
    // One fewer than the values fired, since the first never reaches the decision.
    EXPECT_EQ(seenByDecision.size(), c.fired.size() - 1);
  }
}

TEST(ConditionalSignalTest, NeverFiringDecisionKeepsTheFirstValueAsPrevious) {
  Signal<int> source;
  std::vector<int> previous;
  auto derived = createConditionalSignal<int>(
      source, [&](Signal<int>&, const int& p, const int&) { previous.push_back(p); });
  for (int v : {4, 1, 9}) source << v;
  // Nothing was passed on after 4, so both 1 and 9 are compared with 4; the source's own last
  // value plays no part.
  EXPECT_THAT(previous, ElementsAre(4, 4));
  EXPECT_EQ(derived->lastValue(), 4);
}

TEST(ConditionalSignalTest, DistinctUntilChangedDropsRepeats) {
  Signal<int> source;
  auto distinct = distinctUntilChanged(source);
  SignalOwner owner;
  auto passed = record(*distinct, owner);
  for (int v : {1, 1, 2, 2, 1}) source << v;
  // The final 1 passes although 1 was seen before: only the last value passed, here 2, is
  // remembered.
  EXPECT_THAT(*passed, ElementsAre(1, 2, 1));
}

TEST(ConditionalSignalTest, DerivationOutlivesTheCallersHandle) {
  Signal<int> source;
  SignalOwner owner;
  std::vector<int> passed;
  {
    auto distinct = distinctUntilChanged(source);
    distinct->subscribe(owner, [&](const int& v) { passed.push_back(v); });
  }
  // The local handle is gone by now, but the source's subscription still holds the derived signal,
  // so values keep flowing to `passed`.
  for (int v : {5, 5, 6}) source << v;
  EXPECT_THAT(passed, ElementsAre(5, 6));
}

}  // namespace
}  // namespace zanthe
