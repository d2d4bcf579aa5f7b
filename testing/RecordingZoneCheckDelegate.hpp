// RecordingZoneCheckDelegate: a QLZoneCheckDelegate that keeps each call, in order.
//
//   auto delegate = std::make_shared<RecordingZoneCheckDelegate>();
//   EXPECT_EQ(delegate->calls, (std::vector<std::string>{"in:f-1", "out:f-1"}));
//
// Guarded by its own mutex; read the fields once the calls are over.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "legacy/rules/checkout/QLZoneCheckDelegate.hpp"

namespace zanthe {

class RecordingZoneCheckDelegate final : public QLZoneCheckDelegate {
 public:
  void didCheckIntoFence(const QLPendingCheckIn& checkIn, const Location&, bool) override {
    std::scoped_lock lock(mutex_);
    calls.push_back("in:" + checkIn.fenceId());
  }
  void didCheckOutFromFence(const QLPendingCheckIn& checkIn, Date,
                            std::int64_t durationMinutes) override {
    std::scoped_lock lock(mutex_);
    calls.push_back("out:" + checkIn.fenceId());
    durations.push_back(durationMinutes);
  }

  std::vector<std::string> calls;
  std::vector<std::int64_t> durations;

 private:
  std::mutex mutex_;
};

}  // namespace zanthe
