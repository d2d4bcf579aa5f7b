/*
 * Tests key-value observation in which handlers are attached to a QLKVObservable for a key path
 * and changes are posted by hand. A collection observer has one change split into a call per
 * element, on a new side and an old side, while a value observer gets the old and new value in one
 * call. Recorder turns element calls into text, so one comparison covers side, element, index and
 * order.
 */
#include "legacy/infrastructure/observables/QLKVObserver.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

QLKVValue str(const char* s) {
  return std::string(s);
}

// The cast needs exactly a std::string and throws for any other held type, which is why the cases
// build their elements with str.
std::string text(const QLKVValue& v) {
  if (!v.has_value()) return "nil";
  return std::any_cast<std::string>(v);
}

// The handlers from side keep a pointer to this object, so the recorder has to stay in place for
// as long as they can be called. The name is copied into each handler.
struct Recorder {
  std::vector<std::string> calls;
  QLKVElementHandler side(std::string name) {
    return [this, name](QLKVObservable&, const std::string&, const QLKVValue& e, std::size_t i) {
      calls.push_back(name + "(" + text(e) + "," + std::to_string(i) + ")");
    };
  }
};

struct CollectionCase {
  const char* name;
  QLKVChange change;
  std::vector<std::string> calls;
};

class CollectionChangeTest : public ::testing::TestWithParam<CollectionCase> {};

// The new-side handler is registered first and the old-side one second, yet for each index the old
// element is delivered first. The final false switches off the initial delivery, so the recorded
// calls come from the posted change alone.
TEST_P(CollectionChangeTest, ElementsReachHandlersInOrder) {
  QLKVObservable object;
  Recorder r;
  object.addCollectionObserverBlocksForKeyPath("items", r.side("new"), r.side("old"), false);
  object.postChange("items", GetParam().change);
  EXPECT_THAT(r.calls, ElementsAreArray(GetParam().calls));
}

// Insertion, removal and replacement carry their own indexes: the removal at 1 and 4 reports 1 and
// 4, not 0 and 1. A setting has none, so its elements are counted from 0 on each side. A null
// element reaches the handler as an empty value, while a null in place of the whole old collection
// gives no call.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CollectionChangeTest,
    ::testing::Values(
        CollectionCase{"ReplacementPairsOldBeforeNewPerIndex",
                       QLKVChange::replacement({2, 5}, {str("a"), str("b")}, {str("c"), str("d")}),
                       {"old(a,2)", "new(c,2)", "old(b,5)", "new(d,5)"}},
        CollectionCase{"InsertionOfNullGivesNothing",
                       QLKVChange::insertion({0}, {QLKVValue(nullptr)}),
                       {"new(nil,0)"}},
        CollectionCase{"SettingOldThenNewWithPositions",
                       QLKVChange::setting(std::vector<QLKVValue>{str("x")},
                                           std::vector<QLKVValue>{str("y"), str("z")}),
                       {"old(x,0)", "new(y,0)", "new(z,1)"}},
        CollectionCase{"SettingWithNullOldRunsOnlyNewSide",
                       QLKVChange::setting(QLKVValue(nullptr), std::vector<QLKVValue>{str("y")}),
                       {"new(y,0)"}},
        CollectionCase{"SettingWithNoNewRunsOnlyOldSide",
                       QLKVChange::setting(std::vector<QLKVValue>{str("x")}, {}),
                       {"old(x,0)"}},
        CollectionCase{"RemovalGivesTheIndexNotTheCounter",
                       QLKVChange::removal({1, 4}, {str("p"), str("q")}),
                       {"old(p,1)", "old(q,4)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QLKVObserverTest, UnknownChangeKindThrowsBeforeAnyHandler) {
  QLKVObservable object;
  Recorder r;
  object.addCollectionObserverBlocksForKeyPath("items", r.side("new"), r.side("old"), false);
  auto change = QLKVChange::insertion({0}, {str("a")});
  // Overwrites the kind of a valid insertion with an unknown one. The throw has to come before the
  // first handler, or observers would see half of a change that is then rejected.
  change.kind = 9;
  try {
    object.postChange("items", change);
    FAIL() << "no exception";
  } catch (const NSInternalInconsistencyException& e) {
    EXPECT_STREQ(e.what(), "Unknown change kind");
  }
  EXPECT_TRUE(r.calls.empty());
}

// Three changes are posted and one is seen: the second concerns another key and the third comes
// after the removal.
TEST(QLKVObserverTest, ValueHandlerGetsOldAndNewWithNullAsNothing) {
  QLKVObservable object;
  std::vector<std::string> seen;
  auto token = object.addObserverForKeyPath(
      "name", false,
      [&](QLKVObservable&, const std::string& key, const QLKVValue& o, const QLKVValue& n) {
        seen.push_back(key + ":" + text(o) + "->" + text(n));
      });
  object.postChange("name", QLKVChange::setting(QLKVValue(nullptr), str("b")));
  object.postChange("other", QLKVChange::setting(str("x"), str("y")));
  object.removeBlockKVObservation(token);
  object.postChange("name", QLKVChange::setting(str("b"), str("c")));
  EXPECT_THAT(seen, ElementsAre("name:nil->b"));
  EXPECT_TRUE(object.kvBlockObservations().empty());
}

// Overrides the hook from which the initial delivery takes its value. It returns a vector, so the
// delivery is split into elements like a posted setting.
class Playlist : public QLKVObservable {
 protected:
  QLKVValue currentValueForKeyPath(const std::string&) const override {
    return std::vector<QLKVValue>{std::string("first"), std::string("second")};
  }
};

TEST(QLKVObserverTest, InitialDeliveryHandsTheCurrentElements) {
  Playlist playlist;
  Recorder r;
  // With true as the last argument the handlers run during registration, without any posted change
  // and only on the new side.
  playlist.addCollectionObserverBlocksForKeyPath("items", r.side("new"), r.side("old"), true);
  EXPECT_THAT(r.calls, ElementsAre("new(first,0)", "new(second,1)"));
}

// The block captures token by reference because it is assigned only when addObserverBlock returns,
// before the first post. That variable also keeps the observer alive while its own handler removes
// it. The second post finds nothing registered, so the count stays at 1.
TEST(QLKVObserverTest, HandlerMayRemoveItsOwnObservation) {
  QLKVObservable object;
  int calls = 0;
  std::shared_ptr<QLKVObserver> token;
  token = object.addObserverBlock(
      [&](QLKVObservable& o, const std::string&, const QLKVChange&) {
        ++calls;
        o.removeBlockKVObservation(token);
      },
      "k");
  object.postChange("k", QLKVChange::setting({}, {}));
  object.postChange("k", QLKVChange::setting({}, {}));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace zanthe
