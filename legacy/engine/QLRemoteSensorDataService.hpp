// QLRemoteSensorDataService: the link to a remote host that feeds sensor values in place of the
// device's hardware, for testing (the remote device profiles). Each remote sensor has a
// `remoteKey` naming it on the wire; the service sends the sensors' commands and hands each value
// message to the sensor it names.
//
//   auto service = QLRemoteSensorDataService::connectForProfile(profile, sensorsQueue);
//   if (service) service->registerSensor(locationSensor);   // nullptr: profile is not remote
//   service->sendJsonObject(QLRemoteSensorMakeMessage_SetEnabled(*locationSensor, true));
//
// Framing: one TCP connection to the profile's host and port; in both directions every message
// is one JSON object written on one line and ended by "\n" (a "\r" before it is ignored; JSON text
// never holds a raw newline). Sent messages are the command objects below. A message from the
// host is {"sensor": <remoteKey>, "values": {...}}; its values go to that sensor's
// `setValuesFromRemote` on the sensors queue. Lines that are not such an object, or that name no
// registered sensor, are dropped with a log line and the link stays up. A line longer than
// kMaximumLineBytes ends the link (a peer that never ends its line would grow memory without
// bound).
//
// When the host hangs up or the connection fails, the error handler is called once on the sensors
// queue (error domain kErrorDomain, code kErrorConnectionLost) and sends fail from then on.
//
// One reader thread owns the receiving side; `mutex_` guards the socket's
// writing side, the sensors and the error handler.
#pragma once

#include <atomic>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "legacy/engine/QLDeviceProfile.hpp"
#include "platform/Error.hpp"
#include "platform/Executor.hpp"
#include "platform/Location.hpp"

namespace zanthe {

// The commands sent to the remote host.
inline constexpr int QLRemoteAPI_CommandSetProperties = 1;
inline constexpr int QLRemoteAPI_CommandSetTargetAccuracy = 2;
inline constexpr int QLRemoteAPI_CommandSetEnabled = 3;
inline constexpr int QLRemoteAPI_CommandSetGeofences = 4;

// The wire name of a command; empty for a number that names none.
std::optional<std::string_view> QLStringFromRemoteAPI_Command(int command);
// The command a wire name stands for; 0 for an unknown name.
int QLRemoteAPI_CommandFromString(std::string_view name);

// A sensor whose values come from the remote host. `setValuesFromRemote` runs on the sensors
// queue and is given the message's "values" object.
class QLPRemoteSensor {
 public:
  virtual ~QLPRemoteSensor() = default;
  virtual const std::string& remoteKey() const = 0;
  virtual void setValuesFromRemote(const nlohmann::json& values) = 0;
};

nlohmann::json QLRemoteSensorMakeMessage_SetEnabled(const QLPRemoteSensor& sensor, bool enable);
nlohmann::json QLRemoteSensorMakeMessage_SetTargetAccuracy(const QLPRemoteSensor& sensor,
                                                           double accuracy);
// "coordinates" holds one text per polygonal fence: its vertices in order, each "%f %f,"
// (longitude, latitude).
nlohmann::json QLRemoteSensorMakeMessage_SetGeofences(
    const QLPRemoteSensor& sensor, const std::vector<std::vector<LocationCoordinate2D>>& fences);

class QLRemoteSensorDataService final
    : public std::enable_shared_from_this<QLRemoteSensorDataService> {
 public:
  static constexpr const char* kErrorDomain = "QLRemoteSensorDataService";
  static constexpr int kErrorConnectFailed = 1;
  static constexpr int kErrorConnectionLost = 2;
  static constexpr std::size_t kMaximumLineBytes = 1 << 20;

  using ErrorHandler = std::function<void(const Error&)>;

  // Connects to `hostName`:`port` (a name or a numeric address), or gives the reason it cannot.
  static std::expected<std::shared_ptr<QLRemoteSensorDataService>, Error> connect(
      const std::string& hostName, int port, std::shared_ptr<Executor> sensorsQueue);
  // Connects only for a remote profile (which is already refused unless remote profiles are
  // enabled); nullptr for the normal profile or when the host cannot be reached (logged).
  static std::shared_ptr<QLRemoteSensorDataService> connectForProfile(
      const QLDeviceProfile& profile, std::shared_ptr<Executor> sensorsQueue);

  ~QLRemoteSensorDataService();
  QLRemoteSensorDataService(const QLRemoteSensorDataService&) = delete;
  QLRemoteSensorDataService& operator=(const QLRemoteSensorDataService&) = delete;

  // The sensor is held weakly; a later sensor with the same key replaces it.
  void registerSensor(const std::shared_ptr<QLPRemoteSensor>& sensor);
  void setErrorHandler(ErrorHandler handler);

  // Writes one message line; false once the link is down.
  bool sendJsonObject(const nlohmann::json& message);
  bool isConnected() const { return connected_.load(); }

 private:
  QLRemoteSensorDataService(std::shared_ptr<const int> socket,
                            std::shared_ptr<Executor> sensorsQueue);
  // Owns the receiving side; holds the socket open until it ends.
  static void readLoop(std::weak_ptr<QLRemoteSensorDataService> weak,
                       std::shared_ptr<const int> socket);
  void handleLine(std::string_view line);
  void lose(const std::string& why);

  const std::shared_ptr<Executor> sensorsQueue_;
  std::atomic<bool> connected_{true};
  mutable std::mutex mutex_;  // guards fd_ writes, sensors_, errorHandler_, lost_
  // Closed when both the service and its reader are done with it, so neither touches a
  // descriptor number that may already name another file.
  const std::shared_ptr<const int> socket_;
  const int fd_;
  bool lost_ = false;
  std::map<std::string, std::weak_ptr<QLPRemoteSensor>, std::less<>> sensors_;
  ErrorHandler errorHandler_;
  std::thread reader_;
};

}  // namespace zanthe
