// Shared pieces of the trigger-event tests: a context with fixed values, application-state
// sources built from fakes, sample locations and a SQLite store in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/context/ZantheSDKContext.hpp"
#include "events/AppState.hpp"
#include "persistence/store/SqliteObjectContext.hpp"
#include "persistence/store/SqliteStore.hpp"
#include "platform/Location.hpp"
#include "testing/FakeBattery.hpp"
#include "testing/FakeLocationManagerSource.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualClock.hpp"
#include "testing/TemporaryDirectory.hpp"
#include "testing/TestSdkContext.hpp"

namespace zanthe::events_testing {

// 2019-04-01T10:20:30.123Z
inline constexpr Date kSampleTime = Date::fromUnixTime(1554114030.123);

inline std::shared_ptr<ZantheSDKContext> makeContext() {
  return makeTestSdkContext(Uuid::fromString("6B29FC40-CA47-4E5D-B6A4-0A6E2D1F9B01").value());
}

// Every test of the program runs with a context of fixed values as the shared one, so nothing
// reaches the machine's keychain or bundle.
class SharedTestContext : public testing::Environment {
 public:
  void SetUp() override { ZantheSDKContext::setShared(makeContext()); }
};
inline testing::Environment* const kSharedTestContext =
    testing::AddGlobalTestEnvironment(new SharedTestContext);

inline Location sampleLocation(double latitude, double longitude, Date time) {
  Location location;
  location.coordinate = {latitude, longitude};
  location.altitude = 12.25;
  location.horizontalAccuracy = 5;
  location.verticalAccuracy = 3;
  location.course = 90;
  location.speed = 1.5;
  location.timestamp = time;
  return location;
}

// A store in a temporary folder; `context()` answers a fresh context, as after a restart.
class TemporaryStore {
 public:
  TemporaryStore() {
    slot_->store = SqliteStore::open(directory_.path() / "events.sqlite").value();
  }
  std::unique_ptr<SqliteObjectContext> context() const {
    return std::make_unique<SqliteObjectContext>(slot_, queue_, clock_);
  }
  std::filesystem::path file() const { return directory_.path() / "events.sqlite"; }
  std::size_t count(const std::string& entity) const {
    return context()->execute(FetchRequest{.entityName = entity}).value().size();
  }

 private:
  TemporaryDirectory directory_;
  ManualClock clock_;
  std::shared_ptr<StoreSlot> slot_ = std::make_shared<StoreSlot>();
  std::shared_ptr<Executor> queue_ = std::make_shared<ImmediateExecutor>();
};

}  // namespace zanthe::events_testing
