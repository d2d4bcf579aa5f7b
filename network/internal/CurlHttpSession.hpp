// CurlHttpSession: the HttpSession over libcurl. One network thread drives one multi handle, so
// every transfer of the session shares its connection cache (and its TLS sessions).
//
// Threads: `dataTask` may be called from any thread; it queues the request under `mutex_` and
// wakes the network thread, which owns the multi handle and every transfer and runs the
// completions. Destroying the session completes the transfers still running with kCancelled.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "network/HttpSession.hpp"

namespace zanthe::internal {

class CurlHttpSession final : public HttpSession {
 public:
  explicit CurlHttpSession(HttpSessionSettings settings);
  ~CurlHttpSession() override;

  void dataTask(HttpRequest request, std::function<void(HttpExchange)> completion) override;

 private:
  struct Pending {
    HttpRequest request;
    std::function<void(HttpExchange)> completion;
  };
  // Shared with the network thread, which may outlive the session object when a completion
  // drops the last reference to it.
  struct Core {
    HttpSessionSettings settings;
    void* multi = nullptr;  // CURLM*, owned by the network thread (curl_multi_wakeup from any)
    std::mutex mutex;       // guards pending
    std::deque<Pending> pending;
    std::atomic<bool> stopping = false;
  };

  static void run(const std::shared_ptr<Core>& core);

  std::shared_ptr<Core> core_;
  std::thread thread_;
};

}  // namespace zanthe::internal
