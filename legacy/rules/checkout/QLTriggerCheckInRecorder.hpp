// QLTriggerCheckInRecorder: the fence and beacon check-in recorder over the trigger notification
// pipeline. A check-in becomes a FenceEntered (or BeaconDetected) event, stored as the
// "PendingEvent" row of its chain together with the entry notification in one transaction, and
// posted as the entry notification once that has committed; its check-out becomes a
// FenceExited (or BeaconLost) event that the notification manager stores as the exit notification
// while deleting the pending row, then posts. Beacon rows carry the type "beacon" in their
// spatial object and are restored by the beacon side only; fence rows by the fence side only.
//
//   auto recorder = std::make_shared<QLTriggerCheckInRecorder>(manager, dataController);
//   auto checkOuts = std::make_shared<QLRuleFenceCheckOutManager>(recorder, clock);
//
// Identifiers of the older layer that are not UUID texts ("f-1", "z-1") are mapped to a stable
// UUID made from the text; the original identifier, the fence's name, accuracy class and circle
// and the zone's identifier travel in the pending row's spatial object so a restart can rebuild
// the check-in. The check-in id must be a UUID text (the check-in action makes one).
//
// storePendingEvent and storedPendingEvents wait for the store: never call them on the store's
// own queue. Delivery (and its retries while the backend is unreachable) is the event API
// client's. The entry events awaiting their check-out are guarded by `mutex_`.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "events/AppState.hpp"
#include "events/FenceEntered.hpp"
#include "events/TriggerEventNotification.hpp"
#include "events/TriggerNotificationManager.hpp"
#include "legacy/rules/checkout/QLBeaconCheckInRecorder.hpp"
#include "legacy/rules/checkout/QLCheckInRecorder.hpp"
#include "persistence/DataController.hpp"
#include "platform/Clock.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

class PendingEvent;
class ZoneInfo;

class QLTriggerCheckInRecorder final : public QLCheckInRecorder, public QLBeaconCheckInRecorder {
 public:
  static constexpr const char* kDomain = "QLTriggerCheckInRecorder";
  enum Code : int { malformedCheckInId = 1, unreadableSpatialObject = 2 };

  struct Settings {
    // The host's metadata sent with every notification.
    std::map<std::string, std::string> metadata;
    // When set, read at each notification instead of `metadata`, so the host's later changes
    // reach the events reported after them.
    std::function<std::map<std::string, std::string>()> currentMetadata;
    // The application's situation stamped on each event; by default read now.
    std::function<std::shared_ptr<AppState>()> appState = [] {
      return AppState::snapshot(Date{}, {});
    };
    // For tests that end the process around a check-in's commit: called on the recording thread
    // with kBeforeCommit just before the transaction of a check-in and kAfterCommit once it has
    // committed, before the entry is posted.
    std::function<void(std::string_view moment)> commitPoint;
  };
  static constexpr const char* kBeforeCommit = "before-commit";
  static constexpr const char* kAfterCommit = "after-commit";

  // `store` and `clock` must outlive the recorder; `clock` stamps the events.
  QLTriggerCheckInRecorder(std::shared_ptr<TriggerNotificationManager> manager,
                           DataController& store, const Clock& clock, Settings settings);
  QLTriggerCheckInRecorder(std::shared_ptr<TriggerNotificationManager> manager,
                           DataController& store, const Clock& clock = Clock::system());

  std::expected<void, Error> storePendingEvent(const QLPendingCheckIn& pending) override;
  std::vector<std::expected<QLPendingCheckIn, Error>> storedPendingEvents() override;
  void postCheckIn(const QLPendingCheckIn& pending) override;
  std::expected<void, Error> recordCheckIn(const QLPendingCheckIn& pending) override;
  void checkOut(const QLFenceExit& exit, const QLPendingCheckIn& pending) override;

  std::expected<void, Error> storePendingBeaconEvent(
      const QLPendingBeaconCheckIn& pending) override;
  std::vector<std::expected<QLPendingBeaconCheckIn, Error>> storedPendingBeaconEvents() override;
  void postBeaconCheckIn(const QLPendingBeaconCheckIn& pending) override;
  std::expected<void, Error> recordBeaconCheckIn(const QLPendingBeaconCheckIn& pending) override;
  void checkOut(const QLBeaconLost& lost, const QLPendingBeaconCheckIn& pending) override;

  // The UUID text itself when `id` is one, else a UUID made from the text (the same each time).
  static Uuid uuidForIdentifier(const std::string& id);

 private:
  // The entry event of the check-in (FenceEntered, BeaconDetected): made once per check-in id so
  // the stored and the posted copies are the same event.
  std::shared_ptr<TriggerEvent> entryFor(const QLPendingCheckIn& pending);
  std::shared_ptr<TriggerEvent> entryFor(const QLPendingBeaconCheckIn& pending);
  static std::shared_ptr<ZoneInfo> zoneFor(const std::string& zoneId, const std::string& zoneName);
  // The same steps for fence and beacon check-ins.
  template <class Pending>
  std::expected<std::shared_ptr<PendingEvent>, Error> pendingEventFor(const Pending& pending);
  // Stores the pending event of the check-in, with `entry` (when given) in the same transaction.
  template <class Pending>
  std::expected<void, Error> store(const Pending& pending,
                                   std::shared_ptr<const TriggerEventNotification> entry = nullptr);
  template <class Pending>
  std::expected<void, Error> record(const Pending& pending);
  template <class Pending>
  std::shared_ptr<const TriggerEventNotification> entryNotificationFor(const Pending& pending);
  template <class Pending, class Rebuild>
  std::vector<std::expected<Pending, Error>> stored(bool beacons, Rebuild rebuild);
  template <class Pending>
  void post(const Pending& pending);
  void postStored(std::shared_ptr<const TriggerEventNotification> notification);
  template <class Pending>
  void complete(const Pending& pending, const std::shared_ptr<TriggerEvent>& exit);
  std::map<std::string, std::string> metadata() const;

  std::shared_ptr<TriggerNotificationManager> manager_;
  DataController& store_;
  const Clock& clock_;
  Settings settings_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<TriggerEvent>> entries_;  // by check-in id
};

}  // namespace zanthe
