/*
 * Runs the gpsd reader thread and turns gpsd reports into locations for the deriving base.
 * sourceNeeded starts or stops the thread as demand changes; read opens connections and backs off
 * between tries, and readConnection drains one connection until it drops or a stop is asked for.
 * The thread holds a copy of the link settings and a weak pointer, which it locks just long enough
 * to deliver one fix or error. That lock can be the last owner, so stopping must also work from
 * the reader thread itself.
 */
#include "platform/GpsdLocationManager.hpp"

#include <gps.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <utility>

namespace zanthe {

namespace {

// How long one wait for data lasts before the reader looks whether it was asked to stop.
constexpr int kWaitMicroseconds = 200000;

double orUnknown(double value) {
  return std::isfinite(value) ? value : -1;
}

// Prefers gpsd's combined estimate, then builds one from both axes (3 m and 4 m give 5 m), then
// falls back to 100 m. The result stays non-negative since a negative accuracy would mark the
// coordinate invalid.
double horizontalError(const gps_fix_t& fix) {
  if (std::isfinite(fix.eph)) return fix.eph;
  if (std::isfinite(fix.epx) && std::isfinite(fix.epy)) return std::hypot(fix.epx, fix.epy);
  return GpsdLocationManager::kUnknownErrorMeters;
}

Location toLocation(const gps_fix_t& fix, const Clock& clock) {
  Location location{.coordinate = {fix.latitude, fix.longitude},
                    .horizontalAccuracy = horizontalError(fix),
                    .course = orUnknown(fix.track),
                    .speed = orUnknown(fix.speed)};
  // Without a 3D fix the altitude stays 0 and verticalAccuracy keeps its default of -1, which
  // marks it invalid.
  if (fix.mode >= MODE_3D && std::isfinite(fix.altMSL)) {
    location.altitude = fix.altMSL;
    location.verticalAccuracy = orUnknown(fix.epv);
  }
  // Zero seconds counts as a fix without time. Otherwise nanoseconds become the fraction:
  // 500000000 adds 0.5 s.
  location.timestamp =
      fix.time.tv_sec != 0
          ? Date::fromUnixTime(static_cast<double>(fix.time.tv_sec) + fix.time.tv_nsec / 1e9)
          : clock.now();
  return location;
}

// Waits `seconds` or until a stop is asked for; answers whether the wait ran to its end.
bool pause(const std::stop_token& stop, double seconds) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The predicate is constantly false, so spurious wakes do not end the wait; only the timeout or
  // a stop request does. Nothing else notifies, so the mutex and condition can be local.
  wake.wait_for(lock, stop, std::chrono::duration<double>(seconds), [] { return false; });
  return !stop.stop_requested();
}

}  // namespace

std::shared_ptr<GpsdLocationManager> GpsdLocationManager::create(
    std::string host, std::string port, std::shared_ptr<Executor> callbackQueue,
    std::shared_ptr<LocationAuthorization> authorization, const Clock& clock,
    Reconnection reconnection, LogSink log) {
  // The constructor is private, which rules out make_shared; sourceNeeded relies on shared
  // ownership for shared_from_this.
  return std::shared_ptr<GpsdLocationManager>(
      new GpsdLocationManager(std::move(host), std::move(port), std::move(callbackQueue),
                              std::move(authorization), clock, reconnection, std::move(log)));
}

GpsdLocationManager::GpsdLocationManager(std::string host, std::string port,
                                         std::shared_ptr<Executor> callbackQueue,
                                         std::shared_ptr<LocationAuthorization> authorization,
                                         const Clock& clock, Reconnection reconnection, LogSink log)
    : DerivingLocationManager(std::move(callbackQueue), std::move(authorization)),
      link_{std::move(host), std::move(port), reconnection,
            log ? std::move(log)
                : LogSink([](const std::string& line) { std::cerr << line << '\n'; })},
      clock_(clock) {}

GpsdLocationManager::~GpsdLocationManager() {
  std::lock_guard lock(readerMutex_);
  retire(reader_);
  for (auto& reader : retired_) retire(reader);
}

void GpsdLocationManager::retire(std::jthread& reader) {
  if (!reader.joinable()) return;
  reader.request_stop();
  // A thread cannot join itself. Detaching is possible because the reader works on its own copies
  // and sees the stop request once the callback returns.
  if (reader.get_id() == std::this_thread::get_id()) {
    reader.detach();
  } else {
    reader.join();
  }
}

void GpsdLocationManager::sourceNeeded(bool /*needed*/) {
  std::lock_guard lock(readerMutex_);
  // The present demand, not the argument: calls from several threads may arrive out of order.
  const bool needed = isSourceNeeded();
  // A joinable reader_ means one is running, so repeated calls with unchanged demand do nothing.
  if (needed == reader_.joinable()) return;
  if (needed) {
    // Collects readers that earlier stopped themselves. The calling thread may be one of them, and
    // it stays in the list for a later call or the destructor.
    std::erase_if(retired_, [](std::jthread& t) {
      if (t.get_id() == std::this_thread::get_id()) return false;
      t.join();
      return true;
    });
    auto self = std::static_pointer_cast<GpsdLocationManager>(shared_from_this());
    // A strong pointer here would keep the manager alive as long as its own thread runs, and the
    // destructor would never stop it.
    reader_ = std::jthread([weak = std::weak_ptr<GpsdLocationManager>(self),
                            link = link_](std::stop_token stop) { read(stop, weak, link); });
    return;
  }
  reader_.request_stop();
  if (reader_.get_id() == std::this_thread::get_id()) {
    // Asked from a callback that runs on the reader itself: it ends after this callback.
    retired_.push_back(std::move(reader_));
  } else {
    // Assigning an empty jthread requests a stop and joins the old one, so the old reader has
    // ended when this returns.
    reader_ = {};
  }
}

void GpsdLocationManager::read(const std::stop_token& stop,
                               const std::weak_ptr<GpsdLocationManager>& manager,
                               const Link& link) {
  const std::string where = link.host + ":" + link.port;
  // The floor of 1 ms keeps a zero or negative setting from causing a busy loop, and the maximum
  // is never below the first delay. The defaults give waits of 1, 2, 4, 8, 16, 30, 30 seconds.
  const double firstDelay = std::max(link.reconnection.firstDelaySeconds, 0.001);
  const double maxDelay = std::max(link.reconnection.maxDelaySeconds, firstDelay);
  double delay = firstDelay;
  bool lost = false;  // since the last report read
  const auto lose = [&](const std::string& text) {
    // Further failures in the same outage return here, so log and delegate hear of it once.
    if (std::exchange(lost, true)) return;
    link.log(text + " Connecting again while fixes are needed.");
    if (auto m = manager.lock()) {
      m->receiveError(Error{kLocationErrorDomain, kLocationErrorLocationUnknown, text});
    }
  };
  const auto recovered = [&] {
    // Any report resets the back-off, even during the first connection; the log line appears only
    // after a loss.
    delay = firstDelay;
    if (std::exchange(lost, false)) link.log("gpsd at " + where + " is reachable again.");
  };
  while (!stop.stop_requested()) {
    gps_data_t data{};
    if (gps_open(link.host.c_str(), link.port.c_str(), &data) != 0) {
      lose("gpsd is not reachable at " + where + ".");
    } else {
      gps_stream(&data, WATCH_ENABLE | WATCH_JSON, nullptr);
      const bool dropped = readConnection(stop, manager, data, recovered);
      gps_stream(&data, WATCH_DISABLE, nullptr);
      gps_close(&data);
      // Not dropped means a stop ended the loop, so no loss is reported.
      if (!dropped) return;
      lose("The connection to gpsd was lost.");
    }
    if (!pause(stop, delay)) return;
    delay = std::min(delay * 2, maxDelay);
  }
}

bool GpsdLocationManager::readConnection(const std::stop_token& stop,
                                         const std::weak_ptr<GpsdLocationManager>& manager,
                                         gps_data_t& data,
                                         const std::function<void()>& onFirstReport) {
  bool first = true;
  while (!stop.stop_requested()) {
    // Cleared first because a plain timeout leaves errno as it was, and a stale value would look
    // like a failed wait.
    errno = 0;
    if (!gps_waiting(&data, kWaitMicroseconds)) {
      // gps_waiting also answers false on a failed wait; a read then tells which it was.
      if (errno == 0) continue;
    }
    // The library adds to `set` report by report; cleared, it tells what this report carried.
    data.set = 0;
    if (gps_read(&data, nullptr, 0) < 0) return true;
    if (std::exchange(first, false)) onFirstReport();
    if ((data.set & LATLON_SET) && data.fix.mode >= MODE_2D && std::isfinite(data.fix.latitude) &&
        std::isfinite(data.fix.longitude)) {
      // Once the manager is gone the fix is discarded.
      if (auto m = manager.lock()) m->receiveLocation(toLocation(data.fix, m->clock_));
    }
  }
  return false;
}

}  // namespace zanthe
