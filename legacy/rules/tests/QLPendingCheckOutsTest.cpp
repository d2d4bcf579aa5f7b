// The pending check-outs across a rule-set hand-over: what a restore gives back of the check-ins a
// clear set aside and of the store's records, and what still awaits its check-out meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "legacy/rules/checkout/QLPendingCheckIn.hpp"
#include "legacy/rules/checkout/QLPendingCheckOuts.hpp"

namespace zanthe {
namespace {

using Pending = QLPendingCheckOuts<QLPendingCheckIn>;

// A check-in of fence `fenceId` under the chain id `chain`.
QLPendingCheckIn checkIn(const std::string& fenceId, const std::string& chain) {
  return QLPendingCheckIn{.checkInId = chain,
                          .fence = std::make_shared<QLRuleFence>(fenceId, "Fence " + fenceId,
                                                                 QLFence::kHighAccuracy, nullptr)};
}

// The pending check-outs under their owner's mutex, as a check-out manager holds them.
struct Owner {
  // A restore whose `restoreOne` holds each check-in again (its fence is in the new rule set)
  // unless its fence is among `gone`; gives the chain ids it was handed, in order. The fences of
  // `setAside` must await their check-out until the restore is done.
  std::vector<std::string> restore(const std::vector<QLPendingCheckIn>& stored,
                                   const std::vector<std::string>& gone = {},
                                   const std::vector<QLPendingCheckIn>& setAside = {}) {
    std::vector<std::string> restored;
    std::unique_lock lock(mutex);
    pending.restore(
        lock,
        [&] {
          EXPECT_FALSE(lock.owns_lock());
          return Pending::Records(stored.begin(), stored.end());
        },
        [&](QLPendingCheckIn each) {
          EXPECT_FALSE(lock.owns_lock());
          restored.push_back(each.checkInId);
          std::scoped_lock again(mutex);
          for (const auto& aside : setAside)
            EXPECT_TRUE(pending.awaits(aside.fenceId()))
                << each.checkInId << " " << aside.checkInId;
          if (std::ranges::find(gone, each.fenceId()) == gone.end()) pending.add(each);
        },
        "restore");
    EXPECT_TRUE(lock.owns_lock());
    return restored;
  }

  std::mutex mutex;
  Pending pending;
};

struct RestoreCase {
  const char* name;
  std::vector<QLPendingCheckIn> setAside;   // held, then cleared by the hand-over
  std::vector<QLPendingCheckIn> stored;     // what the store gives at the restore
  std::vector<std::string> gone;            // fences no longer in the new rule set
  std::vector<std::string> restored;        // chain ids handed back, in order
  std::map<std::string, std::string> held;  // fence → chain held after the restore
};

class QLPendingCheckOutsRestore : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(QLPendingCheckOutsRestore, GivesBackEachCheckInOnce) {
  const auto& c = GetParam();
  Owner owner;
  for (const auto& each : c.setAside) owner.pending.add(each);
  owner.pending.setAside();
  for (const auto& each : c.setAside) {
    EXPECT_FALSE(owner.pending.holds(each.fenceId())) << each.checkInId;
    EXPECT_TRUE(owner.pending.awaits(each.fenceId())) << each.checkInId;
  }

  EXPECT_EQ(owner.restore(c.stored, c.gone, c.setAside), c.restored);

  std::map<std::string, std::string> held;
  for (const auto& each : owner.pending.checkIns()) held[each.fenceId()] = each.checkInId;
  EXPECT_EQ(held, c.held);
  // What the restore did not hold again no longer awaits a check-out.
  for (const auto& each : c.setAside)
    EXPECT_EQ(owner.pending.awaits(each.fenceId()), c.held.contains(each.fenceId()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QLPendingCheckOutsRestore,
    ::testing::Values(
        RestoreCase{"StoredOnly", {}, {checkIn("f1", "c1")}, {}, {"c1"}, {{"f1", "c1"}}},
        RestoreCase{
            "SetAsideUnstoredIsTakenBack", {checkIn("f1", "c1")}, {}, {}, {"c1"}, {{"f1", "c1"}}},
        RestoreCase{"SetAsideAndStoredComesBackOnce",
                    {checkIn("f1", "c1")},
                    {checkIn("f1", "c1")},
                    {},
                    {"c1"},
                    {{"f1", "c1"}}},
        RestoreCase{"StoredFirstThenTheUnstoredRest",
                    {checkIn("f1", "c1"), checkIn("f2", "c2")},
                    {checkIn("f2", "c2"), checkIn("f3", "c3")},
                    {},
                    {"c2", "c3", "c1"},
                    {{"f1", "c1"}, {"f2", "c2"}, {"f3", "c3"}}},
        RestoreCase{"ANewerStoredCheckInOfTheFenceWins",
                    {checkIn("f1", "c1")},
                    {checkIn("f1", "c2")},
                    {},
                    {"c2"},
                    {{"f1", "c2"}}},
        RestoreCase{"GoneFencesAreHandedBackButNotHeld",
                    {checkIn("f1", "c1"), checkIn("f2", "c2")},
                    {checkIn("f2", "c2")},
                    {"f1", "f2"},
                    {"c2", "c1"},
                    {}}),
    [](const auto& info) { return info.param.name; });

TEST(QLPendingCheckOuts, ARepeatedClearKeepsTheNewestCheckInOfEachFence) {
  Owner owner;
  owner.pending.add(checkIn("f1", "c1"));
  owner.pending.add(checkIn("f2", "c2"));
  owner.pending.setAside();
  owner.pending.add(checkIn("f1", "c3"));
  owner.pending.setAside();
  EXPECT_TRUE(owner.pending.empty());
  EXPECT_EQ(owner.restore({}), (std::vector<std::string>{"c3", "c2"}));
}

// A hand-over's clear while an earlier restore reads the store: what it sets aside is not the
// earlier restore's to forget, and the next restore takes it back.
TEST(QLPendingCheckOuts, ACheckInSetAsideDuringARestoreWaitsForTheNext) {
  Owner owner;
  owner.pending.add(checkIn("f1", "c1"));
  owner.pending.setAside();
  std::vector<std::string> restored;
  {
    std::unique_lock lock(owner.mutex);
    owner.pending.restore(
        lock,
        [&] {
          std::scoped_lock again(owner.mutex);
          owner.pending.add(checkIn("f2", "c2"));
          owner.pending.setAside();
          return Pending::Records{};
        },
        [&](QLPendingCheckIn each) { restored.push_back(each.checkInId); }, "restore");
  }
  EXPECT_EQ(restored, std::vector<std::string>{"c1"});
  EXPECT_FALSE(owner.pending.awaits(std::string("f1")));
  EXPECT_TRUE(owner.pending.awaits(std::string("f2")));
  EXPECT_EQ(owner.restore({}), std::vector<std::string>{"c2"});
  EXPECT_TRUE(owner.pending.holds(std::string("f2")));
}

}  // namespace
}  // namespace zanthe
