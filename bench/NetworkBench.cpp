// Posting small notifications to the local backend over HTTP on loopback: one kept-alive
// connection reused for every request, against a new connection per request.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

#include "network/HttpSession.hpp"
#include "testing/LocalBackend.hpp"

namespace zanthe {
namespace {

void postNotifications(benchmark::State& state, bool reuseConnections) {
  auto backend = LocalBackend::start();
  if (!backend) {
    state.SkipWithError("the local backend cannot listen");
    return;
  }
  auto session = HttpSession::create({.reuseConnections = reuseConnections});
  HttpRequest request{backend->url(LocalBackend::kEventPath), "POST"};
  request.setHeader("Content-Type", "application/json");
  request.body = R"({"triggerChainId":"chain-1","notificationType":"checkIn","retryCount":0})";

  std::mutex mutex;
  std::condition_variable answered;
  std::size_t failures = 0;
  for (auto _ : state) {
    // A new flag for each post. The callback writes to it by reference, so the loop must not move
    // on before the answer has come.
    bool done = false;
    session->dataTask(request, [&](HttpExchange exchange) {
      std::lock_guard lock(mutex);
      // The order matters: the status is read only once a response is known to exist. A failed
      // post is counted and the loop goes on.
      if (exchange.error || !exchange.response || exchange.response->statusCode != 200) ++failures;
      done = true;
      answered.notify_one();
    });
    std::unique_lock lock(mutex);
    // The predicate covers an answer that arrives before the wait starts, whose notification would
    // otherwise be missed, as well as spurious wake-ups.
    answered.wait(lock, [&] { return done; });
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["clientPorts"] = static_cast<double>(backend->clientPortCount());
  if (failures > 0) state.SkipWithError("some posts failed");
}

void BM_PostOverOneReusedConnection(benchmark::State& state) {
  postNotifications(state, true);
}
void BM_PostOverANewConnectionEach(benchmark::State& state) {
  postNotifications(state, false);
}

// Wall-clock time is used because the benchmark thread sleeps while it waits for an answer, which
// its CPU time would not show.
BENCHMARK(BM_PostOverOneReusedConnection)->UseRealTime();
BENCHMARK(BM_PostOverANewConnectionEach)->UseRealTime();

}  // namespace
}  // namespace zanthe

BENCHMARK_MAIN();
