#include "testing/FakeRemoteSensorHost.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace zanthe {

namespace {

// A client that never comes or never writes fails the test (accept gives no client, readLine an
// empty line) instead of hanging it.
void boundWaits(int socket) {
  const timeval bound{.tv_sec = 20, .tv_usec = 0};
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
}

}  // namespace

FakeRemoteSensorHost::FakeRemoteSensorHost() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  boundWaits(listener_);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 1) != 0) {
    ADD_FAILURE() << "cannot listen on loopback";
  }
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
}

FakeRemoteSensorHost::~FakeRemoteSensorHost() {
  hangUp();
  ::close(listener_);
}

void FakeRemoteSensorHost::accept() {
  client_ = ::accept(listener_, nullptr, nullptr);
  if (client_ < 0) {
    ADD_FAILURE() << "no client connected";
  } else {
    boundWaits(client_);
  }
}

void FakeRemoteSensorHost::send(const std::string& text) {
  (void)::send(client_, text.data(), text.size(), MSG_NOSIGNAL);
}

std::string FakeRemoteSensorHost::readLine() {
  for (;;) {
    if (auto end = received_.find('\n'); end != std::string::npos) {
      std::string line = received_.substr(0, end);
      received_.erase(0, end + 1);
      return line;
    }
    char chunk[4096];
    const ssize_t n = ::recv(client_, chunk, sizeof chunk, 0);
    if (n <= 0) return {};
    received_.append(chunk, static_cast<std::size_t>(n));
  }
}

void FakeRemoteSensorHost::hangUp() {
  if (client_ >= 0) ::close(client_);
  client_ = -1;
}

}  // namespace zanthe
