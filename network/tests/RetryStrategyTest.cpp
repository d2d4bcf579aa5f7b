#include "network/RetryStrategy.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "network/ExponentialRetry.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

TEST(RetryStrategyTest, IntervalDoublesFromTheSeed) {
  EXPECT_EQ(retryInterval(0, 30), 0);
  EXPECT_EQ(retryInterval(0, 1e9), 0);
  EXPECT_EQ(retryInterval(1, 30), 30);
  EXPECT_EQ(retryInterval(2, 30), 60);
  EXPECT_EQ(retryInterval(3, 30), 120);
  EXPECT_EQ(retryInterval(12, 30), 61440);
  EXPECT_EQ(retryInterval(13, 30), 122880);
}

// Runs a series whose every attempt fails, advancing the manual clock over each back-off.
struct Series {
  std::vector<std::int16_t> attempts;
  std::vector<double> delays;  // before attempts 2, 3, ...
  bool rejected = false;
};

Series runFailingSeries(std::int16_t first, RetryStrategy strategy, double seed,
                        std::size_t limit = 40000) {
  ManualTimerService timers;
  auto queue = std::make_shared<ImmediateExecutor>();
  Series series;
  auto promise = retryWithExponentialDelay<int>(
      first, strategy, seed,
      [&](std::int16_t attempt) {
        series.attempts.push_back(attempt);
        return Promise<int>::rejected(std::runtime_error("no"));
      },
      timers, queue);
  while (promise.isPending() && series.attempts.size() < limit) {
    auto next = timers.nextFireIn();
    if (!next) break;
    series.delays.push_back(*next);
    timers.advance(*next);
  }
  series.rejected = promise.isRejected();
  return series;
}

TEST(RetryStrategyTest, SeriesEndsWhereTheStrategySays) {
  constexpr auto kMax = std::numeric_limits<std::int16_t>::max();
  const struct {
    const char* name;
    std::int16_t first;
    RetryStrategy strategy;
    double seed;
    std::size_t attempts;
    std::int16_t last;
  } cases[] = {
      {"noRetry", 0, RetryStrategy::noRetry(), 30, 1, 0},
      {"maxAttempts(3)", 0, RetryStrategy::maxAttempts(3), 30, 4, 3},
      {"start above n stops at once", 7, RetryStrategy::maxAttempts(3), 30, 1, 7},
      {"start equal to n", 3, RetryStrategy::maxAttempts(3), 30, 1, 3},
      {"tryFor(0)", 0, RetryStrategy::tryFor(0), 30, 1, 0},
      {"tryFor 24 h", 0, RetryStrategy::tryFor(86400), 30, 14, 13},
      {"tryFor 24 h from a stored count", 10, RetryStrategy::tryFor(86400), 30, 4, 13},
      {"zero seed is floored", 0, RetryStrategy::tryFor(4), 0, 4, 3},
      {"int16 maximum is the last", kMax - 2, RetryStrategy::maxAttempts(kMax), 30, 3, kMax},
  };
  for (const auto& c : cases) {
    const Series series = runFailingSeries(c.first, c.strategy, c.seed);
    ASSERT_EQ(series.attempts.size(), c.attempts) << c.name;
    EXPECT_EQ(series.attempts.back(), c.last) << c.name;
    EXPECT_TRUE(series.rejected) << c.name;
  }
}

TEST(RetryStrategyTest, DelaysOfTheDaySeries) {
  const Series series = runFailingSeries(0, RetryStrategy::tryFor(86400), 30);
  const std::vector<double> expected = {30,   60,   120,   240,   480,   960,   1920,
                                        3840, 7680, 15360, 30720, 61440, 122880};
  EXPECT_EQ(series.delays, expected);
  double total = 0;
  for (double d : series.delays) total += d;
  EXPECT_EQ(total, 245730);
}

TEST(RetryStrategyTest, MaxAttemptsDelays) {
  const Series series = runFailingSeries(0, RetryStrategy::maxAttempts(3), 10);
  EXPECT_EQ(series.delays, (std::vector<double>{10, 20, 40}));
}

TEST(RetryStrategyTest, ASuccessEndsTheSeriesWithoutDelay) {
  ManualTimerService timers;
  auto queue = std::make_shared<ImmediateExecutor>();
  int calls = 0;
  auto promise = retryWithExponentialDelay<int>(
      0, RetryStrategy::tryFor(86400), 30,
      [&](std::int16_t attempt) {
        ++calls;
        if (attempt < 2) throw std::runtime_error("thrown by the attempt");
        return Promise<int>::fulfilled(attempt * 10);
      },
      timers, queue);
  while (promise.isPending() && timers.nextFireIn()) timers.advance(*timers.nextFireIn());
  ASSERT_TRUE(promise.isFulfilled());
  EXPECT_EQ(promise.wait(), 20);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(timers.armedCount(), 0u);
}

}  // namespace
}  // namespace zanthe
