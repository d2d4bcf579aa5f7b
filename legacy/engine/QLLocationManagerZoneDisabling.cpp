// Zone disabling by the application: the host's switch that suppresses a zone's rules and keeps
// the zone stored as disabled, so the suppression outlives the rule set and the process.
#include <fmt/format.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/logging/QLLogMsg.hpp"
#include "legacy/engine/QLLocationManager.hpp"
#include "legacy/engine/QLLocationManagerEngine.hpp"

namespace zanthe {
namespace {

void logZoneLine(std::int32_t severity, const std::string& message) {
  if (auto log = QLLogMsg::sharedLogMsg()) log->output(severity, "setZone", 0, message);
}

}  // namespace

void QLLocationManager::setZone(const std::string& zoneId, bool disableByApplication) {
  const auto uuid = Uuid::fromString(zoneId);
  if (!uuid) {
    logZoneLine(1, fmt::format(kZoneNotAUuid, zoneId));
    return;
  }
  std::weak_ptr<QLLocationManager> weak = weak_from_this();
  store_->containsDisabledZone(*uuid, [weak, zoneId, uuid = *uuid, disable = disableByApplication](
                                          std::expected<bool, Error> answer) {
    auto self = weak.lock();
    if (!self) return;
    if (!answer) {
      logZoneLine(2, answer.error().localizedDescription);
      return;
    }
    const bool stored = *answer;
    if (disable && stored) {
      logZoneLine(0, fmt::format(kZoneAlreadyDisabled, zoneId));
      return;
    }
    if (!disable && !stored) {
      logZoneLine(0, fmt::format(kZoneAlreadyEnabled, zoneId));
      return;
    }
    if (!self->engine_ || !self->engine_->containsZone(zoneId)) {
      logZoneLine(1, fmt::format(kZoneNotInRuleSet, zoneId));
      // Nothing to lift, but the host asked for the zone back: forget the stored entry.
      if (!disable) self->store_->removeDisabledZone(uuid, [](auto) {});
      return;
    }
    self->env_.sensorsQueue->async([self, zoneId, uuid, disable] {
      self->engine_->modifySuppressionOfZone(zoneId, disable);
      if (disable) {
        self->store_->insertDisabledZone(uuid, [](auto) {});
      } else {
        self->store_->removeDisabledZone(uuid, [](auto) {});
      }
    });
  });
}

bool QLLocationManager::isZoneDisabledByApplication(const std::string& zoneId) {
  const auto uuid = Uuid::fromString(zoneId);
  if (!uuid) return false;
  struct Answer {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<bool> value;
  };
  auto answer = std::make_shared<Answer>();
  store_->containsDisabledZone(*uuid, [answer](std::expected<bool, Error> result) {
    std::lock_guard lock(answer->mutex);
    answer->value = result.value_or(false);
    answer->ready.notify_all();
  });
  std::unique_lock lock(answer->mutex);
  // The store answers on its own queue; a store that is stuck must not hang the host.
  answer->ready.wait_for(lock, std::chrono::seconds(3), [&] { return answer->value.has_value(); });
  return answer->value.value_or(false);
}

void QLLocationManager::applicationContainsDisabledZone(const std::string& zoneId,
                                                        std::function<void(bool)> completion) {
  if (!completion) return;
  const auto uuid = Uuid::fromString(zoneId);
  if (!uuid) {
    completion(false);
    return;
  }
  store_->containsDisabledZone(
      *uuid, [completion = std::move(completion)](std::expected<bool, Error> result) {
        completion(result.value_or(false));
      });
}

}  // namespace zanthe
