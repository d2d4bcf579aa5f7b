#include "platform/internal/SharedSlot.hpp"

#include <gtest/gtest.h>

namespace zanthe::internal {
namespace {

struct Service {
  virtual ~Service() = default;
};

int defaultsMade = 0;
std::shared_ptr<Service> makeDefault() {
  ++defaultsMade;
  return std::make_shared<Service>();
}

// A replaced instance whose destructor asks the slot again, as a host's service may do.
struct AskingService : Service {
  explicit AskingService(SharedSlot<Service>& slot) : slot(slot) {}
  ~AskingService() override { seenWhileReleased = slot.get(); }
  SharedSlot<Service>& slot;
  static inline std::shared_ptr<Service> seenWhileReleased;
};

TEST(SharedSlotTest, DefaultOnFirstUseReplacementAndReset) {
  SharedSlot<Service> slot(&makeDefault);
  defaultsMade = 0;
  const auto first = slot.get();
  EXPECT_EQ(slot.get(), first);
  EXPECT_EQ(defaultsMade, 1);

  auto replacement = std::make_shared<Service>();
  slot.set(replacement);
  EXPECT_EQ(slot.get(), replacement);

  slot.set(nullptr);
  const auto fresh = slot.get();
  EXPECT_NE(fresh, replacement);
  EXPECT_NE(fresh, first);
  EXPECT_EQ(defaultsMade, 2);
}

TEST(SharedSlotTest, ReplacedInstanceIsReleasedOutsideTheLock) {
  SharedSlot<Service> slot(&makeDefault);
  slot.set(std::make_shared<AskingService>(slot));
  auto next = std::make_shared<Service>();
  slot.set(next);  // would deadlock if the old instance died under the mutex
  EXPECT_EQ(AskingService::seenWhileReleased, next);
  AskingService::seenWhileReleased.reset();
}

}  // namespace
}  // namespace zanthe::internal
