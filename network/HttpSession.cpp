#include "network/HttpSession.hpp"

#include "network/internal/CurlHttpSession.hpp"

namespace zanthe {

std::shared_ptr<HttpSession> HttpSession::shared() {
  static const std::shared_ptr<HttpSession> session = create(HttpSessionSettings{});
  return session;
}

std::shared_ptr<HttpSession> HttpSession::create(HttpSessionSettings settings) {
  return std::make_shared<internal::CurlHttpSession>(std::move(settings));
}

}  // namespace zanthe
