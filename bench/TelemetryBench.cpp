// Throughput of telemetry: events handed to Telemetry::event until they have left in a flushed,
// written envelope and the (fake) endpoint has answered. Each iteration sends N events of a
// small mixed payload, then flushes and waits for the last envelope. The uploader writes every
// envelope to JSON text, as the product API client does, and answers 200 with "status" at once.
// Figures: items_per_second is events per second.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/context/ZantheSDKContext.hpp"
#include "core/keychain/Keychain.hpp"
#include "telemetry/Telemetry.hpp"
#include "testing/FakeSecretStore.hpp"

namespace zanthe {
namespace {

class CountingUploader final : public TelemetryUploader {
 public:
  Promise<TelemetryReply> sendTelemetryEnvelope(const EventEnvelope& envelope) override {
    auto written = envelope.encode();
    if (!written) return Promise<TelemetryReply>::rejected(written.error());
    benchmark::DoNotOptimize(json::encodeText(*written));
    {
      std::lock_guard lock(mutex_);
      events_ += envelope.events.size();
    }
    arrived_.notify_all();
    return Promise<TelemetryReply>::fulfilled(TelemetryReply{200, "ok"});
  }

  void waitFor(std::uint64_t events) {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return events_ >= events; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::uint64_t events_ = 0;
};

std::shared_ptr<CountingUploader> setUp() {
  ZantheSDKContext::Environment environment = ZantheSDKContext::Environment::system();
  environment.keychain = std::make_shared<Keychain>(std::make_shared<FakeSecretStore>());
  environment.legacyInstallationId = [] { return std::optional<std::string>(); };
  environment.printLine = [](const std::string&) {};
  ZantheSDKContext::setShared(std::make_shared<ZantheSDKContext>(environment));
  auto uploader = std::make_shared<CountingUploader>();
  Telemetry::shared()->setUploader(uploader);
  Telemetry::start();
  return uploader;
}

void BM_EventsToFlushedEnvelope(benchmark::State& state) {
  static const auto uploader = setUp();
  static std::uint64_t sent = 0;
  const auto perIteration = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) {
    for (std::uint64_t i = 0; i < perIteration; ++i) {
      Telemetry::event("benchEvent",
                       AnyPayloadMap{{"latitude", AnyPayloadValue{52.5}},
                                     {"cause", AnyPayloadValue{std::string("paging")}},
                                     {"count", AnyPayloadValue{std::int64_t{7}}}},
                       Event::Priority::normal);
    }
    sent += perIteration;
    Telemetry::shared()->flushAllWaiting(30.0);
    uploader->waitFor(sent);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * perIteration));
}
BENCHMARK(BM_EventsToFlushedEnvelope)->Arg(25)->Arg(250)->Arg(2500)->UseRealTime();

}  // namespace
}  // namespace zanthe

BENCHMARK_MAIN();
