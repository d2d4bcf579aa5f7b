#include "network/RetryStrategy.hpp"

#include <cmath>
#include <limits>

namespace zanthe {

double retryInterval(std::int16_t attempt, double initialDelay) {
  if (attempt == 0) return 0.0;
  return initialDelay / 2.0 * std::pow(2.0, static_cast<double>(attempt));
}

double effectiveRetrySeed(double seed) {
  return seed >= RetryStrategy::kMinimumSeedSeconds ? seed : RetryStrategy::kMinimumSeedSeconds;
}

bool RetryStrategy::isLastAttempt(std::int16_t attempt, double seed) const {
  if (attempt == std::numeric_limits<std::int16_t>::max()) return true;
  switch (kind_) {
    case Kind::noRetry:
      return true;
    case Kind::maxAttempts:
      return attempt >= last_;
    case Kind::tryFor:
      return !(seconds_ > retryInterval(attempt, effectiveRetrySeed(seed)));
  }
  return true;
}

std::string RetryStrategy::description() const {
  switch (kind_) {
    case Kind::noRetry:
      return "noRetry";
    case Kind::maxAttempts:
      return "maxAttempts(" + std::to_string(last_) + ")";
    case Kind::tryFor:
      return "tryFor(" + std::to_string(seconds_) + " s)";
  }
  return "noRetry";
}

}  // namespace zanthe
