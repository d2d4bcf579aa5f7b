// ClosedLoopbackPort: a loopback port that refuses every connection for as long as the object
// lives. It holds a TCP socket bound to 127.0.0.1 and an ephemeral port without listening on it,
// so no other test (or backend started in parallel) can take the port meanwhile — unlike a
// backend started and stopped to free its port, which a parallel test may bind again at once.
//
//   ClosedLoopbackPort closed;
//   auto client = makeClient(closed.baseUrl() + "/rules");   // every request: connection refused
#pragma once

#include <cstdint>
#include <string>

namespace zanthe {

class ClosedLoopbackPort {
 public:
  ClosedLoopbackPort();  // aborts the test program when no socket can be bound
  ~ClosedLoopbackPort();
  ClosedLoopbackPort(const ClosedLoopbackPort&) = delete;
  ClosedLoopbackPort& operator=(const ClosedLoopbackPort&) = delete;

  std::uint16_t port() const { return port_; }
  // "http://127.0.0.1:PORT"
  std::string baseUrl() const;

 private:
  int socket_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace zanthe
