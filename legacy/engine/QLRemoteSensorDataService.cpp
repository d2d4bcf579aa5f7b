/*
 * Connects to the remote host, writes commands as lines and routes incoming lines to registered
 * sensors. A reader thread collects bytes, cuts them into lines and parses each one; the values
 * then go through the sensors queue to the sensor. Senders write from their own threads under the
 * mutex. Whichever side first notices a broken link marks it lost, which stops the other side as
 * well. The reader refers to the service weakly, so dropping the last outside reference is what
 * ends the link.
 */
#include "legacy/engine/QLRemoteSensorDataService.hpp"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "core/logging/QLLogMsg.hpp"

namespace zanthe {

namespace {

// Serves both lookups, number to name and name to number, so a new command needs just one entry
// here.
constexpr std::array<std::pair<int, std::string_view>, 4> kCommands{{
    {QLRemoteAPI_CommandSetProperties, "setProperties"},
    {QLRemoteAPI_CommandSetTargetAccuracy, "setTargetAccuracy"},
    {QLRemoteAPI_CommandSetEnabled, "setEnabled"},
    {QLRemoteAPI_CommandSetGeofences, "setGeofences"},
}};

void logLine(std::int32_t severity, std::string_view function, const std::string& message) {
  if (auto log = QLLogMsg::sharedLogMsg()) log->output(severity, function, __LINE__, message);
}

// The lookup result is dereferenced unchecked, so `number` must have an entry in kCommands.
nlohmann::json command(int number, const QLPRemoteSensor& sensor) {
  return {{"command", *QLStringFromRemoteAPI_Command(number)}, {"sensor", sensor.remoteKey()}};
}

Error error(int code, std::string description) {
  return Error{QLRemoteSensorDataService::kErrorDomain, code, std::move(description)};
}

}  // namespace

std::optional<std::string_view> QLStringFromRemoteAPI_Command(int command) {
  for (const auto& [number, name] : kCommands) {
    if (number == command) return name;
  }
  return std::nullopt;
}

int QLRemoteAPI_CommandFromString(std::string_view name) {
  for (const auto& [number, text] : kCommands) {
    if (text == name) return number;
  }
  return 0;
}

nlohmann::json QLRemoteSensorMakeMessage_SetEnabled(const QLPRemoteSensor& sensor, bool enable) {
  auto message = command(QLRemoteAPI_CommandSetEnabled, sensor);
  message["enable"] = enable;
  return message;
}

nlohmann::json QLRemoteSensorMakeMessage_SetTargetAccuracy(const QLPRemoteSensor& sensor,
                                                           double accuracy) {
  auto message = command(QLRemoteAPI_CommandSetTargetAccuracy, sensor);
  message["accuracy"] = accuracy;
  return message;
}

nlohmann::json QLRemoteSensorMakeMessage_SetGeofences(
    const QLPRemoteSensor& sensor, const std::vector<std::vector<LocationCoordinate2D>>& fences) {
  auto coordinates = nlohmann::json::array();
  for (const auto& fence : fences) {
    std::string text;
    for (const auto& vertex : fence) {
      // Longitude comes first and the last vertex keeps its comma: latitude 52.5, longitude 13.25
      // gives "13.250000 52.500000,". A fence without vertices still adds an empty text, so
      // positions match the input.
      text += fmt::format("{:f} {:f},", vertex.longitude, vertex.latitude);
    }
    coordinates.push_back(std::move(text));
  }
  auto message = command(QLRemoteAPI_CommandSetGeofences, sensor);
  message["coordinates"] = std::move(coordinates);
  return message;
}

std::expected<std::shared_ptr<QLRemoteSensorDataService>, Error> QLRemoteSensorDataService::connect(
    const std::string& hostName, int port, std::shared_ptr<Executor> sensorsQueue) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int status = ::getaddrinfo(hostName.c_str(), service.c_str(), &hints, &found);
      status != 0) {
    return std::unexpected(error(
        kErrorConnectFailed, fmt::format("Cannot resolve {}: {}", hostName, gai_strerror(status))));
  }
  int fd = -1;
  int lastErrno = 0;
  // Tries the resolved addresses in turn until one connects. A failed connect puts `fd` back to
  // -1, which keeps the loop going; after the last address, `lastErrno` holds the most recent
  // failure.
  for (addrinfo* address = found; address != nullptr && fd < 0; address = address->ai_next) {
    fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
    if (fd < 0) {
      lastErrno = errno;
      continue;
    }
    if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
      // Saved before close, which may overwrite errno.
      lastErrno = errno;
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    return std::unexpected(error(
        kErrorConnectFailed,
        fmt::format("Cannot connect to {}:{}: {}", hostName, port, std::strerror(lastErrno))));
  }
  std::shared_ptr<const int> socket(new int(fd), [](const int* owned) {
    ::close(*owned);
    delete owned;
  });
  // The constructor is private, so std::make_shared cannot be used here.
  std::shared_ptr<QLRemoteSensorDataService> service_(
      new QLRemoteSensorDataService(socket, std::move(sensorsQueue)));
  // Started only once a shared_ptr owns the service, because the reader needs a weak reference to
  // it. The reader also takes its own share of the socket, which keeps the descriptor open for it.
  service_->reader_ = std::thread(readLoop, std::weak_ptr(service_), std::move(socket));
  return service_;
}

std::shared_ptr<QLRemoteSensorDataService> QLRemoteSensorDataService::connectForProfile(
    const QLDeviceProfile& profile, std::shared_ptr<Executor> sensorsQueue) {
  if (profile.kind == QLDeviceProfileKind::normal) return nullptr;
  auto service = connect(profile.hostName, profile.port, std::move(sensorsQueue));
  if (!service) {
    logLine(2, "connectForProfile", service.error().localizedDescription);
    return nullptr;
  }
  return *service;
}

// `fd_` is read from `socket_`, so `socket_` must stay declared before it: members are initialized
// in declaration order.
QLRemoteSensorDataService::QLRemoteSensorDataService(std::shared_ptr<const int> socket,
                                                     std::shared_ptr<Executor> sensorsQueue)
    : sensorsQueue_(std::move(sensorsQueue)), socket_(std::move(socket)), fd_(*socket_) {}

QLRemoteSensorDataService::~QLRemoteSensorDataService() {
  ::shutdown(fd_, SHUT_RDWR);  // ends the reader
  // The reader holds a strong reference while it works on a chunk. If every other owner lets go
  // meanwhile, this destructor runs on the reader's own thread, which cannot join itself.
  if (reader_.get_id() == std::this_thread::get_id()) {
    reader_.detach();  // released from within the reader: it ends on its own
  } else if (reader_.joinable()) {
    reader_.join();
  }
}

void QLRemoteSensorDataService::registerSensor(const std::shared_ptr<QLPRemoteSensor>& sensor) {
  std::lock_guard lock(mutex_);
  sensors_[sensor->remoteKey()] = sensor;
}

void QLRemoteSensorDataService::setErrorHandler(ErrorHandler handler) {
  std::lock_guard lock(mutex_);
  errorHandler_ = std::move(handler);
}

bool QLRemoteSensorDataService::sendJsonObject(const nlohmann::json& message) {
  const std::string line = message.dump() + "\n";
  bool failed = false;
  {
    // Held for the whole line, since send may take only part of it and another sender's bytes must
    // not land in between.
    std::lock_guard lock(mutex_);
    if (lost_) return false;
    std::size_t sent = 0;
    while (sent < line.size()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
      // SIGPIPE, which would by default end the process.
      const ssize_t n = ::send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failed = true;
        break;
      }
      sent += static_cast<std::size_t>(n);
    }
  }
  // Called after the lock is released, because `lose` takes the same non-recursive mutex.
  if (failed) lose(fmt::format("Sending to the remote host failed: {}", std::strerror(errno)));
  return !failed;
}

void QLRemoteSensorDataService::readLoop(std::weak_ptr<QLRemoteSensorDataService> weak,
                                         std::shared_ptr<const int> socket) {
  const int fd = *socket;
  std::string buffer;
  std::array<char, 4096> chunk{};
  for (;;) {
    const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
    if (n < 0 && errno == EINTR) continue;
    const int recvErrno = errno;
    // Locked only after recv returns, so a reader blocked on a silent host does not keep the
    // service alive.
    auto self = weak.lock();
    if (!self) break;  // being destroyed: nobody to tell
    if (n <= 0) {
      self->lose(n == 0 ? std::string("The remote host closed the connection")
                        : fmt::format("Reading from the remote host failed: {}",
                                      std::strerror(recvErrno)));
      break;
    }
    buffer.append(chunk.data(), static_cast<std::size_t>(n));
    // One chunk may hold several lines or part of one. If the buffer is {"a":1}, a newline and
    // {"b", the first line is handled, its 8 bytes are erased and {"b" waits for the next chunk.
    std::size_t start = 0;
    for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string_view line(buffer.data() + start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      self->handleLine(line);
    }
    // Erased only after the loop, because each `line` is a view into this buffer.
    buffer.erase(0, start);
    // Complete lines are gone by now, so this measures a single unfinished line.
    if (buffer.size() > kMaximumLineBytes) {
      self->lose("A message from the remote host is longer than allowed");
      break;
    }
  }
}

void QLRemoteSensorDataService::handleLine(std::string_view line) {
  // Blank lines are skipped without a log line.
  if (line.find_first_not_of(" \t") == std::string_view::npos) return;
  // Invalid JSON gives a discarded value instead of throwing; it is not an object, so the check
  // below drops it.
  const auto message = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  const auto key = message.is_object() ? message.find("sensor") : message.end();
  const auto values = message.is_object() ? message.find("values") : message.end();
  if (!message.is_object() || key == message.end() || !key->is_string() ||
      values == message.end() || !values->is_object()) {
    logLine(1, "handleLine", "Dropped a remote sensor message that is not {sensor, values}");
    return;
  }
  std::weak_ptr<QLPRemoteSensor> sensor;
  {
    std::lock_guard lock(mutex_);
    if (auto found = sensors_.find(key->get<std::string>()); found != sensors_.end()) {
      sensor = found->second;
    }
  }
  // A default weak_ptr counts as expired, so this covers both a key never registered and a sensor
  // already released.
  if (sensor.expired()) {
    logLine(1, "handleLine",
            fmt::format("Dropped a remote message for unknown sensor {}", key->dump()));
    return;
  }
  // The values are copied because `message` ends with this call. The sensor is captured weakly, so
  // one released before the task runs is skipped.
  sensorsQueue_->async([sensor, values = *values] {
    if (auto target = sensor.lock()) target->setValuesFromRemote(values);
  });
}

void QLRemoteSensorDataService::lose(const std::string& why) {
  ErrorHandler handler;
  {
    std::lock_guard lock(mutex_);
    // Reader and sender may both notice the same failure; only the first gets past this line. The
    // shutdown below also wakes a reader blocked in recv, whose own call then returns here.
    if (std::exchange(lost_, true)) return;
    connected_ = false;
    ::shutdown(fd_, SHUT_RDWR);
    // Copied so that it can be used after the lock is released. A handler set after the loss is
    // not called for it.
    handler = errorHandler_;
  }
  logLine(2, "lose", why);
  if (handler) {
    sensorsQueue_->async([handler, e = error(kErrorConnectionLost, why)] { handler(e); });
  }
}

}  // namespace zanthe
