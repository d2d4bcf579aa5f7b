// RecordingBeaconCheckInRecorder: a QLBeaconCheckInRecorder that keeps everything in memory: the
// stored pending beacon check-ins (as a restart would find them), the posted check-ins and the
// check-outs, in order.
//
//   auto recorder = std::make_shared<RecordingBeaconCheckInRecorder>();
//   recorder->stored.emplace_back(std::unexpected(Error{"Store", 1, "bad record"}));
//
// Guarded by its own mutex.
#pragma once

#include <mutex>
#include <vector>

#include "legacy/rules/checkout/QLBeaconCheckInRecorder.hpp"

namespace zanthe {

class RecordingBeaconCheckInRecorder final : public QLBeaconCheckInRecorder {
 public:
  std::expected<void, Error> storePendingBeaconEvent(
      const QLPendingBeaconCheckIn& pending) override {
    std::scoped_lock lock(mutex_);
    std::erase_if(stored, [&](const auto& r) { return r && r->checkInId == pending.checkInId; });
    stored.emplace_back(pending);
    return {};
  }
  void postBeaconCheckIn(const QLPendingBeaconCheckIn& pending) override {
    std::scoped_lock lock(mutex_);
    checkIns.push_back(pending);
  }
  std::vector<std::expected<QLPendingBeaconCheckIn, Error>> storedPendingBeaconEvents() override {
    std::scoped_lock lock(mutex_);
    return stored;
  }
  void checkOut(const QLBeaconLost& lost, const QLPendingBeaconCheckIn& pending) override {
    std::scoped_lock lock(mutex_);
    checkOuts.push_back(lost);
    std::erase_if(stored, [&](const auto& r) { return r && r->checkInId == pending.checkInId; });
  }

  // Read and set by the test while nothing else runs.
  std::vector<std::expected<QLPendingBeaconCheckIn, Error>> stored;
  std::vector<QLPendingBeaconCheckIn> checkIns;
  std::vector<QLBeaconLost> checkOuts;

 private:
  std::mutex mutex_;
};

}  // namespace zanthe
