#include "testing/LocalBackend.hpp"

#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <set>
#include <utility>

namespace zanthe {

namespace {

void pause(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// A worker serves one connection at a time and keeps a kept-alive one for the keep-alive time
// after its last reply, so a burst of parallel requests (each on a connection of its own) is
// served at once only with a worker per connection; with fewer, the rest wait a second per round.
constexpr std::size_t kWorkers = 128;
// The server library listens with a backlog of 5: a burst of connections overflows it while the
// accepting thread waits for a CPU, and each dropped handshake costs the client a retransmission
// (after 1 s, then 2 s, 4 s, ...); one whose handshake never completes times out after a minute.
constexpr int kListenBacklog = SOMAXCONN;

}  // namespace

std::unique_ptr<LocalBackend> LocalBackend::start(std::optional<TlsFiles> tls) {
  std::unique_ptr<LocalBackend> backend(new LocalBackend());
  if (tls) {
    backend->server_ = std::make_unique<httplib::SSLServer>(tls->certificatePem.c_str(),
                                                            tls->privateKeyPem.c_str());
    backend->tls_ = true;
  } else {
    backend->server_ = std::make_unique<httplib::Server>();
  }
  httplib::Server& server = *backend->server_;
  if (!server.is_valid()) return nullptr;
  // An idle kept-alive connection holds up `stop` for at most this long.
  server.set_keep_alive_timeout(1);
  server.set_keep_alive_max_count(10000);
  // Headers and body go out in separate writes; without this a kept-alive connection waits for
  // the peer's delayed acknowledgement before the body.
  auto listening = std::make_shared<int>(-1);
  server.set_socket_options([listening](int socket) {
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    *listening = socket;  // called for the listening socket only; its backlog is raised below
  });
  server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  backend->setDefaultReply(kEventPath, BackendReply{});
  backend->setDefaultReply(kTelemetryPath, BackendReply{.body = R"({"status":"ok"})"});

  auto seenPorts = std::make_shared<std::set<int>>();
  const auto handler = [raw = backend.get(), seenPorts](const httplib::Request& in,
                                                        httplib::Response& out) {
    BackendRequest request{in.method, in.path, {}, in.body};
    for (const auto& [name, value] : in.headers) {
      if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
          name != "LOCAL_PORT") {
        request.headers.emplace_back(name, value);
      }
    }
    {
      std::lock_guard lock(raw->mutex_);
      if (seenPorts->insert(in.remote_port).second) ++raw->connections_;
    }
    const BackendReply reply = raw->replyFor(request);
    pause(reply.delaySeconds);
    out.status = reply.status;
    for (const auto& [name, value] : reply.headers) out.set_header(name, value);
    if (reply.dropConnection) {
      out.set_content_provider(reply.body.size() + 1, reply.contentType,
                               [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
      return;
    }
    if (reply.slowBodyByteSeconds > 0 && !reply.body.empty()) {
      out.set_content_provider(reply.body.size(), reply.contentType,
                               [body = reply.body, step = reply.slowBodyByteSeconds](
                                   std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 pause(step);
                                 return sink.write(body.data() + offset, 1);
                               });
      return;
    }
    if (!reply.body.empty()) {
      out.set_content(reply.body, reply.contentType);
    } else if (reply.status != 204) {
      out.set_header("Content-Length", "0");
    }
  };
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Delete(".*", handler);

  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return nullptr;
  // Listening again on a listening socket only sets its backlog.
  if (*listening >= 0) ::listen(*listening, kListenBacklog);
  backend->port_ = static_cast<std::uint16_t>(port);
  // Bound already: connections wait in the backlog until the loop runs.
  auto ended = std::make_shared<std::atomic<bool>>(false);
  backend->thread_ = std::thread([&server, ended] {
    server.listen_after_bind();
    *ended = true;
  });
  // A stop before the loop runs would be lost, and the loop would then run for ever.
  while (!server.is_running() && !*ended) std::this_thread::yield();
  if (*ended) return nullptr;
  return backend;
}

LocalBackend::~LocalBackend() {
  stop();
}

void LocalBackend::stop() {
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string LocalBackend::baseUrl() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

Url LocalBackend::url(const std::string& path) const {
  return *Url::parse(baseUrl() + path);
}

void LocalBackend::setDefaultReply(const std::string& path, BackendReply reply) {
  std::lock_guard lock(mutex_);
  defaults_[path] = std::move(reply);
}

void LocalBackend::script(const std::string& path, std::vector<BackendReply> replies) {
  std::lock_guard lock(mutex_);
  for (auto& reply : replies) scripted_[path].push_back(std::move(reply));
}

void LocalBackend::serveGlobalConfig(const std::string& apiKey, const std::string& record) {
  setDefaultReply(kConfigPathPrefix + apiKey + ".json", BackendReply{.body = record});
}

void LocalBackend::servePage(const std::string& page) {
  setDefaultReply(kPagePath, BackendReply{.body = page});
}

void LocalBackend::setHandler(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[path] = std::move(handler);
}

BackendReply LocalBackend::replyFor(const BackendRequest& request) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    receivedByPath_[request.path].push_back(received_.size());
    received_.push_back(request);
    if (auto found = scripted_.find(request.path);
        found != scripted_.end() && !found->second.empty()) {
      BackendReply reply = std::move(found->second.front());
      found->second.pop_front();
      return reply;
    }
    if (auto found = handlers_.find(request.path); found != handlers_.end()) {
      handler = found->second;
    }
  }
  if (handler) return handler(request);
  std::lock_guard lock(mutex_);
  if (auto found = defaults_.find(request.path); found != defaults_.end()) return found->second;
  return BackendReply{.status = 404, .body = R"({"error":"not found"})"};
}

std::vector<BackendRequest> LocalBackend::received(const std::string& path) const {
  return received(path, 0);
}

std::vector<BackendRequest> LocalBackend::received(const std::string& path,
                                                   std::size_t from) const {
  std::lock_guard lock(mutex_);
  std::vector<BackendRequest> matching;
  const auto found = receivedByPath_.find(path);
  if (found == receivedByPath_.end()) return matching;
  for (std::size_t i = from; i < found->second.size(); ++i) {
    matching.push_back(received_[found->second[i]]);
  }
  return matching;
}

std::vector<BackendRequest> LocalBackend::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::size_t LocalBackend::clientPortCount() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

}  // namespace zanthe
