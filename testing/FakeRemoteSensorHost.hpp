// FakeRemoteSensorHost: the remote sensor host's side of the link, for tests. It listens on an
// ephemeral loopback port and speaks to one client from the test's own thread (the client's
// connect completes in the listen backlog before `accept`).
//
//   FakeRemoteSensorHost host;
//   auto service = QLRemoteSensorDataService::connect("127.0.0.1", host.port(), queue);
//   host.accept();
//   host.send("{...}\n");
//   auto line = host.readLine();
//
// accept and readLine wait at most 20 s for the client. Used from one thread at a time.
#pragma once

#include <string>

namespace zanthe {

class FakeRemoteSensorHost {
 public:
  FakeRemoteSensorHost();
  ~FakeRemoteSensorHost();
  FakeRemoteSensorHost(const FakeRemoteSensorHost&) = delete;
  FakeRemoteSensorHost& operator=(const FakeRemoteSensorHost&) = delete;

  int port() const { return port_; }
  void accept();
  void send(const std::string& text);
  // The next line the client wrote, without its "\n"; empty once the client has hung up.
  std::string readLine();
  void hangUp();

 private:
  int listener_ = -1;
  int client_ = -1;
  int port_ = 0;
  std::string received_;
};

}  // namespace zanthe
