// RecordingCheckInRecorder: a QLCheckInRecorder that keeps everything in memory: the stored
// pending check-ins, the posted check-ins and check-outs, in order. A test can make the next
// saves fail, put records in the store as a restart would find them, and run something while the
// store is being read.
//
//   auto recorder = std::make_shared<RecordingCheckInRecorder>();
//   recorder->failNextSaves(1);
//   recorder->stored.emplace_back(std::unexpected(Error{"Store", 1, "bad record"}));
//
// Guarded by its own mutex.
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "legacy/rules/checkout/QLCheckInRecorder.hpp"

namespace zanthe {

class RecordingCheckInRecorder final : public QLCheckInRecorder {
 public:
  std::expected<void, Error> storePendingEvent(const QLPendingCheckIn& pending) override {
    std::scoped_lock lock(mutex_);
    if (failures_ > 0) {
      --failures_;
      return std::unexpected(Error{"RecordingCheckInRecorder", 1, "disk full"});
    }
    std::erase_if(stored, [&](const auto& r) { return r && r->checkInId == pending.checkInId; });
    stored.emplace_back(pending);
    return {};
  }
  std::vector<std::expected<QLPendingCheckIn, Error>> storedPendingEvents() override {
    if (whileReading) std::exchange(whileReading, nullptr)();
    std::scoped_lock lock(mutex_);
    return stored;
  }
  void postCheckIn(const QLPendingCheckIn& pending) override {
    std::scoped_lock lock(mutex_);
    checkIns.push_back(pending);
  }
  void checkOut(const QLFenceExit& exit, const QLPendingCheckIn& pending) override {
    std::scoped_lock lock(mutex_);
    checkOuts.push_back(exit);
    std::erase_if(stored, [&](const auto& r) { return r && r->checkInId == pending.checkInId; });
  }

  void failNextSaves(int count) {
    std::scoped_lock lock(mutex_);
    failures_ = count;
  }
  std::size_t storedCount() {
    std::scoped_lock lock(mutex_);
    return stored.size();
  }

  // Read and set by the test while nothing else runs. `whileReading` runs once, at the next read
  // of the store, before the records are read: what another thread does meanwhile.
  std::function<void()> whileReading;
  std::vector<std::expected<QLPendingCheckIn, Error>> stored;
  std::vector<QLPendingCheckIn> checkIns;
  std::vector<QLFenceExit> checkOuts;

 private:
  std::mutex mutex_;
  int failures_ = 0;
};

}  // namespace zanthe
