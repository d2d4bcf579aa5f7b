// The framework's notification center: matching by name and sender, delivery on the posting
// thread or an observer's queue, and removal.
#include "legacy/infrastructure/utilities/QLNotificationCenter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

// Each case registers one observer and posts once. An empty observed name matches every name and a
// null observed object matches every sender, but an observer bound to a sender does not hear a
// post that names none.
TEST(QLNotificationCenterTest, APostReachesTheObserversOfItsNameAndSender) {
  // Only the addresses of these two serve as senders; their equal values show that identity is
  // compared, not content.
  const int sender = 0;
  const int other = 0;
  struct Case {
    const char* name;
    std::string observedName;
    const void* observedObject;
    QLNotification posted;
    bool delivered;
  };
  const Case cases[] = {
      {"same name, any sender", "Rules", nullptr, {.name = "Rules", .object = &sender}, true},
      {"same name, same sender", "Rules", &sender, {.name = "Rules", .object = &sender}, true},
      {"same name, another sender", "Rules", &sender, {.name = "Rules", .object = &other}, false},
      {"same name, no sender", "Rules", &sender, {.name = "Rules"}, false},
      {"another name", "Rules", nullptr, {.name = "Zones"}, false},
      {"every name", "", nullptr, {.name = "Zones"}, true},
      {"every name, same sender", "", &sender, {.name = "Zones", .object = &sender}, true},
  };
  for (const auto& c : cases) {
    // A new center for each case keeps observers of earlier cases from hearing the post.
    QLNotificationCenter center;
    std::vector<QLNotification> heard;
    center.addObserver(c.observedName, c.observedObject, nullptr,
                       [&heard](const QLNotification& n) { heard.push_back(n); });
    QLNotification posted = c.posted;
    posted.userInfo = {{"count", "3"}};
    center.post(posted);
    ASSERT_EQ(heard.size(), c.delivered ? 1u : 0u) << c.name;
    if (c.delivered) {
      EXPECT_EQ(heard[0].name, posted.name) << c.name;
      EXPECT_EQ(heard[0].object, posted.object) << c.name;
      EXPECT_EQ(heard[0].userInfo, posted.userInfo) << c.name;
    }
  }
}

TEST(QLNotificationCenterTest, ObserversRunInOrderAndRemovalDuringAPostHolds) {
  QLNotificationCenter center;
  std::vector<std::string> calls;
  // Declared ahead of the first block, which captures it by reference; the real token is assigned
  // below, before anything is posted.
  QLNotificationCenter::ObserverToken second = 0;
  center.addObserver("Rules", nullptr, nullptr, [&](const QLNotification&) {
    // The entry is added before the size is tested, so the size is 1 only in the very first call.
    // This limits the nested post to one; without the check the block would post without end.
    calls.push_back("first");
    center.removeObserver(second);
    // A post from inside a block is delivered at once, to those still registered.
    if (calls.size() == 1) center.post({.name = "Rules"});
  });
  second = center.addObserver("Rules", nullptr, nullptr,
                              [&](const QLNotification&) { calls.push_back("second"); });
  center.addObserver("Rules", nullptr, nullptr,
                     [&](const QLNotification&) { calls.push_back("third"); });

  center.post({.name = "Rules"});
  // The outer post runs the first block, which removes the second and posts again. The nested post
  // runs first and third; then the outer one goes on, skips the removed second and runs third.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "third", "third"}));
  EXPECT_EQ(center.observerCount(), 2u);
  center.removeObserver(second);  // twice: harmless
  EXPECT_EQ(center.observerCount(), 2u);
}

// With a queue given, a post only hands the block over, so nothing is heard until the queue runs.
// After the removal a post queues nothing at all, which runAll shows by returning 0.
TEST(QLNotificationCenterTest, AnObserverWithAQueueHearsThereLater) {
  QLNotificationCenter center;
  auto queue = std::make_shared<ManualExecutor>();
  int heard = 0;
  const auto token =
      center.addObserver("Rules", nullptr, queue, [&heard](const QLNotification&) { ++heard; });
  center.post({.name = "Rules"});
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(queue->runAll(), 1u);
  EXPECT_EQ(heard, 1);

  center.removeObserver(token);
  center.post({.name = "Rules"});
  EXPECT_EQ(queue->runAll(), 0u);
  EXPECT_EQ(heard, 1);
}

// Comparing addresses shows that repeated calls give the same center and that the default one is a
// different object. A post to the default center must therefore not reach an observer of the
// framework's center.
TEST(QLNotificationCenterTest, TheFrameworkCenterIsOneInstanceApartFromTheDefault) {
  EXPECT_EQ(&QLZantheNotificationCenter(), &QLZantheNotificationCenter());
  EXPECT_NE(&QLZantheNotificationCenter(), &QLNotificationCenter::defaultCenter());

  int heard = 0;
  const auto token = QLZantheNotificationCenter().addObserver(
      "QLNotificationCenterTest", nullptr, nullptr, [&heard](const QLNotification&) { ++heard; });
  QLNotificationCenter::defaultCenter().post({.name = "QLNotificationCenterTest"});
  EXPECT_EQ(heard, 0);
  QLZantheNotificationCenter().post({.name = "QLNotificationCenterTest"});
  EXPECT_EQ(heard, 1);
  // The center outlives this test, while the block refers to the local counter, so the observer
  // has to be taken out before the test returns.
  QLZantheNotificationCenter().removeObserver(token);
}

}  // namespace
}  // namespace zanthe
