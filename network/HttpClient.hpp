// HttpClient: runs one request and reports success (a 2xx response and its body) or failure.
// The product API facade holds one, so tests can put a double in its place.
//
//   client->perform(request, [](HttpClientResult result) { ... });  // on the callback thread
#pragma once

#include <functional>

#include "network/HttpClientResult.hpp"
#include "network/HttpRequest.hpp"

namespace zanthe {

class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Works on a copy of `request`; returns once the transfer is started. `completion` runs exactly
  // once, on the session's callback thread (never the calling thread).
  virtual void perform(const HttpRequest& request,
                       std::function<void(HttpClientResult)> completion) = 0;
};

}  // namespace zanthe
