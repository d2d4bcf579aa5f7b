// QLPLocationDelegate: what the host hears from the framework: check-ins into and check-outs from
// the fences and beacons of its zones, the zones of each new rule set, and when the user must act
// (location services, Bluetooth, power mode) for the framework to work.
//
//   class HostDelegate : public QLPLocationDelegate {
//     void didCheckIntoFence(const QLRuleFence& fence, const QLZoneInfo& zone,
//                            const Location& location, bool willCheckOut,
//                            const CustomData& customData) override { ... }
//   };
//   manager.setLocationDelegate(std::make_shared<HostDelegate>());
//
// Every method has a default that does nothing; `respondsTo` says which ones the host overrides,
// so the framework builds and sends only what is wanted. Each check-in and check-out has two forms
// (with the full location, or with a coordinate and date); a host overrides one of them, and when
// it overrides both, the location form is the one called. The framework calls the delegate on the
// main queue, never under a lock of its own.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "legacy/rules/QLBeacon.hpp"
#include "legacy/rules/QLRuleFence.hpp"
#include "legacy/rules/actions/QLZoneInfo.hpp"
#include "platform/Date.hpp"
#include "platform/Location.hpp"
#include "platform/LocationAuthorization.hpp"

namespace zanthe {

using QLProximity = std::int64_t;  // 0 unknown, 1 immediate, 2 near, 3 far

class QLPLocationDelegate {
 public:
  using CustomData = std::map<std::string, std::string>;

  // The methods a delegate may implement, for `respondsTo`.
  enum class Method {
    didCheckIntoFenceAtLocation,
    didCheckIntoFenceAtCoordinate,
    didCheckIntoBeaconAtLocation,
    didCheckIntoBeaconOnDate,
    didCheckOutFromFence,
    didCheckOutFromBeacon,
    didUpdateZoneInfo,
    didStartRequiringUserInterventionForLocationServicesAuthorizationStatus,
    didStopRequiringUserInterventionForLocationServicesAuthorizationStatus,
    didStartRequiringUserInterventionForBluetooth,
    didStopRequiringUserInterventionForBluetooth,
    didStartRequiringUserInterventionForPowerMode,
    didStopRequiringUserInterventionForPowerMode,
  };

  virtual ~QLPLocationDelegate() = default;

  // Whether the host implements `method`. The default answers true for every method, which suits
  // a delegate that overrides what it wants and ignores the rest; a host that wants zone infos
  // built only on demand answers false for what it does not override.
  virtual bool respondsTo(Method method) const {
    (void)method;
    return true;
  }

  virtual void didCheckIntoFence(const QLRuleFence& fence, const QLZoneInfo& zone,
                                 const Location& location, bool willCheckOut,
                                 const CustomData& customData) {
    (void)fence, (void)zone, (void)location, (void)willCheckOut, (void)customData;
  }
  virtual void didCheckIntoFence(const QLRuleFence& fence, const QLZoneInfo& zone,
                                 const LocationCoordinate2D& coordinate, Date date,
                                 bool willCheckOut, const CustomData& customData) {
    (void)fence, (void)zone, (void)coordinate, (void)date, (void)willCheckOut, (void)customData;
  }
  virtual void didCheckIntoBeacon(const QLBeacon& beacon, const QLZoneInfo& zone,
                                  const Location& location, QLProximity proximity,
                                  bool willCheckOut, const CustomData& customData) {
    (void)beacon, (void)zone, (void)location, (void)proximity, (void)willCheckOut, (void)customData;
  }
  virtual void didCheckIntoBeacon(const QLBeacon& beacon, const QLZoneInfo& zone,
                                  QLProximity proximity, Date date, bool willCheckOut,
                                  const CustomData& customData) {
    (void)beacon, (void)zone, (void)proximity, (void)date, (void)willCheckOut, (void)customData;
  }
  // `durationMinutes`: whole minutes between check-in and check-out, never negative.
  virtual void didCheckOutFromFence(const QLRuleFence& fence, const QLZoneInfo& zone, Date date,
                                    std::int64_t durationMinutes, const CustomData& customData) {
    (void)fence, (void)zone, (void)date, (void)durationMinutes, (void)customData;
  }
  virtual void didCheckOutFromBeacon(const QLBeacon& beacon, const QLZoneInfo& zone,
                                     QLProximity proximity, Date date, std::int64_t durationMinutes,
                                     const CustomData& customData) {
    (void)beacon, (void)zone, (void)proximity, (void)date, (void)durationMinutes, (void)customData;
  }

  // The zones of a new rule set (empty when the rule set went away).
  virtual void didUpdateZoneInfo(const std::set<QLZoneInfo>& zoneInfos) { (void)zoneInfos; }

  virtual void didStartRequiringUserInterventionForLocationServicesAuthorizationStatus(
      AuthorizationStatus status) {
    (void)status;
  }
  virtual void didStopRequiringUserInterventionForLocationServicesAuthorizationStatus(
      AuthorizationStatus status) {
    (void)status;
  }
  virtual void didStartRequiringUserInterventionForBluetooth() {}
  virtual void didStopRequiringUserInterventionForBluetooth() {}
  virtual void didStartRequiringUserInterventionForPowerMode() {}
  virtual void didStopRequiringUserInterventionForPowerMode() {}
};

}  // namespace zanthe
