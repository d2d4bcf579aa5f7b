// QLCoreLocationHeadingSensor: the older layer's heading sensor over the platform location
// manager. Who needs headings takes an enablement token from it; the manager's heading updates
// run for as long as a token is held.
//
//   auto sensor = std::make_shared<QLCoreLocationHeadingSensor>(manager);
//   auto token = sensor->requireEnablement();   // the manager starts heading updates
//   sensor->releaseRequirement(token);          // and stops them
//
// Headings reach it from the delegate bridge (`didUpdateHeading`, on the sensors queue) and are
// published as `heading`. Every call to the manager is posted to the main queue, in call order;
// the manager is held weakly. `mutex_` guards `enabled_`; the requirement guards its tokens.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "legacy/engine/QLPHeadingSensor.hpp"
#include "interfaces/QLEnablementAccess.hpp"
#include "interfaces/QLObservableProperty.hpp"
#include "platform/Executor.hpp"
#include "platform/Location.hpp"
#include "platform/LocationManager.hpp"
#include "platform/MainQueue.hpp"

namespace zanthe {

class QLCoreLocationHeadingSensor final : public QLEnablementAccess, public QLPHeadingSensor {
 public:
  static constexpr const char* kHeadingKey = "heading";

  explicit QLCoreLocationHeadingSensor(std::weak_ptr<LocationManager> manager,
                                       std::shared_ptr<Executor> mainQueue = MainQueue::shared());

  bool enabled() const override;
  // Starts or stops the manager's heading updates.
  void setEnabled(bool enabled) override;

  QLObservableProperty<std::optional<Heading>>& heading() override { return heading_; }
  void didUpdateHeading(const Heading& heading) { heading_.set(heading); }

 private:
  const std::weak_ptr<LocationManager> manager_;
  const std::shared_ptr<Executor> mainQueue_;
  mutable std::mutex mutex_;  // guards enabled_
  bool enabled_ = false;
  QLObservableProperty<std::optional<Heading>> heading_{kHeadingKey};
};

}  // namespace zanthe
