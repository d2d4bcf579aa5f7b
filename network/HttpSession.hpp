// HttpSession: runs HTTP exchanges, one data task per request, and reports each on its own
// callback thread. The process-wide session is `HttpSession::shared()`; tests and programs that
// need other settings (a CA file of their own, no connection reuse) make their own.
//
//   HttpSession::shared()->dataTask(request, [](HttpExchange exchange) { ... });
//
// What a completed task reports: an error (no connection, TLS or time-out failure, refused
// request), or the response with its body (zero bytes when empty). Nothing is retried, cached or
// followed (a 302 is reported as it came).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "network/HttpRequest.hpp"
#include "network/HttpResponse.hpp"
#include "platform/Error.hpp"

namespace zanthe {

struct HttpExchange {
  std::optional<HttpResponse> response;
  std::optional<std::string> body;
  std::optional<Error> error;
};

// Settings of a session, fixed at its creation.
struct HttpSessionSettings {
  // PEM file of the certificate authorities to trust; none: the system's store. Peer and host
  // name verification are always on.
  std::optional<std::string> caFile;
  // Keep connections open for later requests to the same host (the normal case); false opens and
  // closes a connection for every request.
  bool reuseConnections = true;
};

class HttpSession {
 public:
  // Error domain of the session's own failures.
  static constexpr const char* kErrorDomain = "HttpSession";
  // Codes of the session's own failures; other codes are those of the transfer library.
  static constexpr int kRefusedPlainHttp = -1;
  static constexpr int kUnsupportedScheme = -2;
  static constexpr int kCancelled = -3;

  virtual ~HttpSession() = default;

  // Starts the exchange and returns at once. `completion` runs exactly once, on the session's
  // callback thread (never the calling thread). Plain "http" is refused, before any connection,
  // unless the host is a loopback host; schemes other than "http" and "https" are refused.
  virtual void dataTask(HttpRequest request, std::function<void(HttpExchange)> completion) = 0;

  // The process-wide session, with the default settings; made on first use.
  static std::shared_ptr<HttpSession> shared();
  // A session of its own, with its own network thread and connection cache.
  static std::shared_ptr<HttpSession> create(HttpSessionSettings settings);
};

}  // namespace zanthe
