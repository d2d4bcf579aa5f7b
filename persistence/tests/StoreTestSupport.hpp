// Helpers of the persistence tests: a data controller over a store in a fresh folder, waiting for
// a completion, and running a block with a context on the store's queue.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "legacy/infrastructure/QLLogMsg.hpp"
#include "persistence/DataController.hpp"
#include "persistence/store/StoreLocation.hpp"
#include "testing/ManualClock.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {

// Starts `start` with a completion and waits for the value it is called with. A completion that
// never comes fails the test instead of hanging it.
template <class T>
std::expected<T, Error> awaitResult(
    const std::function<void(std::function<void(std::expected<T, Error>)>)>& start) {
  auto promise = std::make_shared<std::promise<std::expected<T, Error>>>();
  auto future = promise->get_future();
  start([promise](std::expected<T, Error> result) { promise->set_value(std::move(result)); });
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the completion was never called";
    return std::unexpected(Error{"test", 0, "no completion"});
  }
  return future.get();
}

// Runs `block` with a new context on the container's queue and waits for it.
inline void withContext(const PersistentContainer& container,
                        const std::function<void(ObjectContext&)>& block) {
  auto context = container.newBackgroundContext();
  container.queue()->sync([&] { block(*context); });
}

// Keeps the lines written to the older layer's shared log as "function:line message".
class CapturingLogMsg final : public QLLogMsg {
 public:
  void output(std::int32_t, std::string_view function, std::int64_t line,
              std::string_view message) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::string(function) + ":" + std::to_string(line) + " " +
                     std::string(message));
  }
  // The lines so far, which are then forgotten.
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
  }

 private:
  std::mutex mutex_;  // guards lines_
  std::vector<std::string> lines_;
};

// A data controller whose store lives in a fresh temporary data directory.
class StoreTest : public testing::Test {
 protected:
  StoreTest() { setDataDirectoryOverride(directory_.path()); }
  ~StoreTest() override { setDataDirectoryOverride(std::nullopt); }

  std::filesystem::path folder(SqliteURL location) const {
    return folderOf(location, false).value();
  }
  // A new controller over the same folders, as after a restart.
  std::unique_ptr<DataController> reopen() {
    return std::make_unique<DataController>(DataController::Options{.clock = &clock_});
  }

  TemporaryDirectory directory_;
  ManualClock clock_;
  std::unique_ptr<DataController> controller_ = reopen();
};

}  // namespace zanthe
