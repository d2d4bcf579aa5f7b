// LocalBackend: an HTTP(S) backend on 127.0.0.1 and an ephemeral port, for tests, the example
// host and manual runs. It serves the global configuration record, the page download, the event
// API and the telemetry endpoint, records every request it receives (method, path, headers,
// body), and plays replies scripted per path: status and body, a delay, a dropped connection, a
// slowly written body.
//
//   auto backend = LocalBackend::start();
//   backend->serveGlobalConfig("key-1", record);          // GET /config/key-1.json
//   backend->script(LocalBackend::kEventPath, {{.status = 503}});  // then the path's default
//   ... backend->received(LocalBackend::kEventPath).size() ...
//
// Paths without a reply answer 404. Threads: the server runs on threads of its own; every member
// may be called from any thread (one mutex guards the replies and the record).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "network/HttpRequest.hpp"
#include "platform/Url.hpp"

namespace httplib {
class Server;
}

namespace zanthe {

struct BackendReply {
  int status = 200;
  std::string body = "{}";
  std::string contentType = "application/json";
  // Seconds the server waits before it answers.
  double delaySeconds = 0;
  // Sends the status line and headers, then closes the connection before the body.
  bool dropConnection = false;
  // Writes the body one byte every `slowBodyByteSeconds`.
  double slowBodyByteSeconds = 0;
  // Further header fields of the reply (e.g. a redirect's "Location").
  HttpHeaderFields headers;
};

struct BackendRequest {
  std::string method;
  std::string path;
  HttpHeaderFields headers;
  std::string body;
};

class LocalBackend {
 public:
  static constexpr const char* kConfigPathPrefix = "/config/";
  static constexpr const char* kPagePath = "/zonesAtGeometry";
  static constexpr const char* kEventPath = "/events";
  static constexpr const char* kTelemetryPath = "/telemetry";

  struct TlsFiles {
    std::string certificatePem;
    std::string privateKeyPem;
  };

  // Plain http, or https with the given certificate. Nothing when the server cannot listen.
  static std::unique_ptr<LocalBackend> start(std::optional<TlsFiles> tls = std::nullopt);
  ~LocalBackend();

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" (or https), without a trailing slash.
  std::string baseUrl() const;
  // baseUrl() + path, parsed.
  Url url(const std::string& path) const;
  // The global URL under which serveGlobalConfig's records are found.
  std::string globalUrl() const { return baseUrl() + kConfigPathPrefix; }

  // The reply of `path` once every scripted one is used up (the event API and telemetry answer
  // 200 by default).
  void setDefaultReply(const std::string& path, BackendReply reply);
  // Replies used one per request, in order, before the default.
  void script(const std::string& path, std::vector<BackendReply> replies);
  void serveGlobalConfig(const std::string& apiKey, const std::string& record);
  void servePage(const std::string& page);
  // Replies of `path` made per request, after the scripted ones and before the default. The
  // handler runs on a server thread without the backend's lock.
  using Handler = std::function<BackendReply(const BackendRequest&)>;
  void setHandler(const std::string& path, Handler handler);

  std::vector<BackendRequest> received(const std::string& path) const;
  // The requests of `path` after its first `from`: what arrived since a caller last looked, read
  // without copying the earlier ones.
  std::vector<BackendRequest> received(const std::string& path, std::size_t from) const;
  std::vector<BackendRequest> received() const;
  // Distinct client ports seen so far: the connections accepted, as long as the system does not
  // hand a closed connection's port out again (it does under many short connections).
  std::size_t clientPortCount() const;

  void stop();

 private:
  LocalBackend() = default;
  BackendReply replyFor(const BackendRequest& request);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::uint16_t port_ = 0;
  bool tls_ = false;
  mutable std::mutex mutex_;  // guards the members below
  std::map<std::string, std::deque<BackendReply>> scripted_;
  std::map<std::string, BackendReply> defaults_;
  std::map<std::string, Handler> handlers_;
  std::vector<BackendRequest> received_;
  // Where each path's requests lie in received_, in order.
  std::map<std::string, std::vector<std::size_t>> receivedByPath_;
  std::size_t connections_ = 0;
};

}  // namespace zanthe
