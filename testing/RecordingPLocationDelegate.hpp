// RecordingPLocationDelegate: a QLPLocationDelegate that writes each check-in and check-out call
// down as one line, so a test compares the whole sequence at once, and answers `respondsTo` for
// the methods it is told to implement (all by default).
//
//   auto host = std::make_shared<RecordingPLocationDelegate>();
//   host->implementOnly({Method::didCheckIntoFenceAtCoordinate});
//   EXPECT_EQ(host->take(), (std::vector<std::string>{"in fence@coordinate f-1 zone=z-1 ..."}));
//
// Lines: "in fence@location <fence> zone=<id>/<name> out=<0|1> data=<k:v,...>",
// "in fence@coordinate <fence> zone=... at=<seconds> out=... data=...",
// "in beacon@location <beacon> zone=... proximity=<p> out=... data=...",
// "in beacon@date <beacon> zone=... proximity=<p> at=<seconds> out=... data=...",
// "out fence <fence> zone=... at=<seconds> minutes=<m> data=...",
// "out beacon <beacon> zone=... proximity=<p> at=<seconds> minutes=<m> data=...". Seconds are
// since the reference date, whole. The zones of each call are kept too. Guarded by `mutex_`.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "legacy/rules/actions/QLPLocationDelegate.hpp"

namespace zanthe {

class RecordingPLocationDelegate final : public QLPLocationDelegate {
 public:
  void implementOnly(std::set<Method> methods) {
    std::scoped_lock lock(mutex_);
    implemented_ = std::move(methods);
  }
  bool respondsTo(Method method) const override {
    std::scoped_lock lock(mutex_);
    return !implemented_ || implemented_->contains(method);
  }

  void didCheckIntoFence(const QLRuleFence& fence, const QLZoneInfo& zone, const Location&,
                         bool willCheckOut, const CustomData& data) override {
    add(zone, fmt::format("in fence@location {} zone={} out={} data={}", fence.name(), text(zone),
                          int(willCheckOut), text(data)));
  }
  void didCheckIntoFence(const QLRuleFence& fence, const QLZoneInfo& zone,
                         const LocationCoordinate2D&, Date date, bool willCheckOut,
                         const CustomData& data) override {
    add(zone, fmt::format("in fence@coordinate {} zone={} at={} out={} data={}", fence.name(),
                          text(zone), seconds(date), int(willCheckOut), text(data)));
  }
  void didCheckIntoBeacon(const QLBeacon& beacon, const QLZoneInfo& zone, const Location&,
                          QLProximity proximity, bool willCheckOut,
                          const CustomData& data) override {
    add(zone, fmt::format("in beacon@location {} zone={} proximity={} out={} data={}",
                          beacon.name(), text(zone), proximity, int(willCheckOut), text(data)));
  }
  void didCheckIntoBeacon(const QLBeacon& beacon, const QLZoneInfo& zone, QLProximity proximity,
                          Date date, bool willCheckOut, const CustomData& data) override {
    add(zone,
        fmt::format("in beacon@date {} zone={} proximity={} at={} out={} data={}", beacon.name(),
                    text(zone), proximity, seconds(date), int(willCheckOut), text(data)));
  }
  void didCheckOutFromFence(const QLRuleFence& fence, const QLZoneInfo& zone, Date date,
                            std::int64_t minutes, const CustomData& data) override {
    add(zone, fmt::format("out fence {} zone={} at={} minutes={} data={}", fence.name(), text(zone),
                          seconds(date), minutes, text(data)));
  }
  void didCheckOutFromBeacon(const QLBeacon& beacon, const QLZoneInfo& zone, QLProximity proximity,
                             Date date, std::int64_t minutes, const CustomData& data) override {
    add(zone,
        fmt::format("out beacon {} zone={} proximity={} at={} minutes={} data={}", beacon.name(),
                    text(zone), proximity, seconds(date), minutes, text(data)));
  }

  // The lines so far, which are then forgotten.
  std::vector<std::string> take() {
    std::scoped_lock lock(mutex_);
    return std::exchange(lines_, {});
  }
  std::vector<QLZoneInfo> zones() const {
    std::scoped_lock lock(mutex_);
    return zones_;
  }

 private:
  static std::string text(const QLZoneInfo& zone) { return zone.ID + "/" + zone.name; }
  static std::string text(const CustomData& data) {
    std::string joined;
    for (const auto& [key, value] : data) {
      if (!joined.empty()) joined.append(",");
      joined.append(key).append(":").append(value);
    }
    return joined;
  }
  static long long seconds(Date date) {
    return static_cast<long long>(date.secondsSinceReferenceDate);
  }
  void add(const QLZoneInfo& zone, std::string line) {
    std::scoped_lock lock(mutex_);
    zones_.push_back(zone);
    lines_.push_back(std::move(line));
  }

  mutable std::mutex mutex_;
  std::optional<std::set<Method>> implemented_;
  std::vector<std::string> lines_;
  std::vector<QLZoneInfo> zones_;
};

}  // namespace zanthe
