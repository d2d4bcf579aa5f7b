// FakeLocationManagerSource: a public location manager whose authorization status the test sets,
// as a raw value (so out-of-range values can be given too).
//
//   auto manager = std::make_shared<FakeLocationManagerSource>(4);
//   AppStateSources sources{battery, manager, context};
//
// Thread-safe: the status is atomic.
#pragma once

#include <atomic>

#include "interfaces/QLPLocationManagerSource.hpp"

namespace zanthe {

class FakeLocationManagerSource final : public QLPLocationManagerSource {
 public:
  explicit FakeLocationManagerSource(int status = 3) : status_(status) {}

  int authorizationStatusRawValue() const override { return status_.load(); }
  void setStatus(int status) { status_.store(status); }

 private:
  std::atomic<int> status_;
};

}  // namespace zanthe
