// EventDeliveryRig: the notification pipeline of the tests that post to the local backend: a
// context of its own, a SQLite store in a temporary folder, a manual clock, manual retry timers,
// the event API client over a fake network and the notification manager over that client.
//
//   EventDeliveryRig rig;
//   rig.manager->checkout(pending, exit, {});
//   ... rig.timers.advance(*rig.timers.nextFireIn()); rig.stored("TriggerEventNotification") ...
#pragma once

#include <future>
#include <memory>
#include <string>

#include "events/TriggerNotificationManager.hpp"
#include "network/DataControllerEnvelopeStore.hpp"
#include "network/VeltrixAPI.hpp"
#include "network/VeltrixNotificationPoster.hpp"
#include "network/tests/NetworkTestSupport.hpp"
#include "persistence/store/StoreLocation.hpp"
#include "testing/FakeNetworkReachability.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe::testing_support {

struct EventDeliveryRig {
  EventDeliveryRig() { setDataDirectoryOverride(directory.path()); }
  ~EventDeliveryRig() { setDataDirectoryOverride(std::nullopt); }
  EventDeliveryRig(const EventDeliveryRig&) = delete;
  EventDeliveryRig& operator=(const EventDeliveryRig&) = delete;

  // The rows of `entity` in the store; 999 when they cannot be read.
  std::size_t stored(const std::string& entity) {
    std::promise<std::size_t> count;
    controller.fetchItems(entity, std::nullopt, [&count](auto items) {
      count.set_value(items.has_value() ? items.value().size() : 999);
    });
    return count.get_future().get();
  }

  ScopedContext context;
  TemporaryDirectory directory;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  DataController controller{DataController::Options{.clock = clock.get()}};
  std::unique_ptr<LocalBackend> backend = startBackend();
  std::shared_ptr<FakeNetwork> network = FakeNetwork::create(ReachabilityConnection::wifi);
  ManualTimerService timers;
  VeltrixAPI client{backend->url(LocalBackend::kEventPath),
                    {.session = HttpSession::create({}),
                     .dataController = std::make_shared<DataControllerEnvelopeStore>(controller),
                     .reachability = network->factory(),
                     .timers = &timers}};
  std::shared_ptr<TriggerNotificationManager> manager =
      std::make_shared<TriggerNotificationManager>(
          std::make_shared<VeltrixNotificationPoster>(client), controller, *clock);
};

}  // namespace zanthe::testing_support
