// RetryStrategy: the bound on the numbered attempts of one delivery, and the back-off between
// them.
//
//   auto s = RetryStrategy::tryFor(24 * 3600.0);
//   retryWithExponentialDelay<int>(0, s, 30.0, attempt, timers).then(...);
//
// Attempt numbers are signed 16-bit; the first is the caller's (normally the stored retry count)
// and each further one the next. The interval before attempt a is 0 for a = 0, else
// (d / 2) * 2^a: with d = 30 s, 30, 60, 120, ... An attempt is the last when
//   noRetry: always;  maxAttempts(n): a >= n;  tryFor(t): t <= interval(a, d);
// and in any case at the int16 maximum, so no series runs for ever (a start above n, a huge t).
// The seed d has a floor of 1 s for the same reason.
#pragma once

#include <cstdint>
#include <string>

namespace zanthe {

class RetryStrategy {
 public:
  enum class Kind { maxAttempts, tryFor, noRetry };

  static constexpr double kMinimumSeedSeconds = 1.0;

  static RetryStrategy maxAttempts(std::int16_t last) { return {Kind::maxAttempts, last, 0}; }
  static RetryStrategy tryFor(double seconds) { return {Kind::tryFor, 0, seconds}; }
  static RetryStrategy noRetry() { return {Kind::noRetry, 0, 0}; }

  Kind kind() const { return kind_; }

  // Whether `attempt` ends the series, with the initial delay `seed` (floored as above).
  bool isLastAttempt(std::int16_t attempt, double seed) const;

  std::string description() const;

  bool operator==(const RetryStrategy&) const = default;

 private:
  RetryStrategy(Kind kind, std::int16_t last, double seconds)
      : kind_(kind), last_(last), seconds_(seconds) {}

  Kind kind_;
  std::int16_t last_;
  double seconds_;
};

// Seconds to wait before attempt `attempt` (64-bit floating point, as given above).
double retryInterval(std::int16_t attempt, double initialDelay);

// `seed` with its floor applied (a NaN gives the floor).
double effectiveRetrySeed(double seed);

}  // namespace zanthe
