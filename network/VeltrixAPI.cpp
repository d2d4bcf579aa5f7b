#include "network/VeltrixAPI.hpp"

#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/LogFactory.hpp"
#include "core/logging/QLSessionLogger.hpp"
#include "platform/MainQueue.hpp"

namespace zanthe {

VeltrixAPI::VeltrixAPI(Url endpoint, VeltrixAPIEnvironment environment)
    : endpoint_(std::move(endpoint)),
      environment_(std::move(environment)),
      logger_(LogFactory::create(kLoggerScope)),
      inFlight_(std::make_shared<InFlight>()) {
  if (!environment_.session) environment_.session = HttpSession::shared();
  if (!environment_.mainQueue) environment_.mainQueue = MainQueue::shared();
  if (!environment_.reachability) {
    environment_.reachability = [](std::string_view) { return NetworkReachability::create(); };
  }
}

TimerService& VeltrixAPI::timers() const {
  return environment_.timers ? *environment_.timers : TimerService::system();
}

void VeltrixAPI::log(const char* tag, const std::string& text) const {
  const std::string line = tag + text;
  logger_->info("==> " + line);
  QLSessionLogger::logData(line, QLSessionLogger::kSDKLogSuffix,
                           ZantheSDKContext::shared()->installRef().toString(), true);
}

namespace {

// A store operation as a promise of its completion.
template <class Operation>
Promise<void> storePromise(Operation operation) {
  auto [promise, resolver] = Promise<void>::pending();
  operation([resolver](std::expected<void, Error> result) {
    if (result) {
      resolver.fulfill();
    } else {
      resolver.reject(result.error());
    }
  });
  return promise;
}

}  // namespace

Promise<void> VeltrixAPI::insert(std::shared_ptr<const Envelope> envelope) const {
  return storePromise([&](EnvelopeStore::Completion done) {
    environment_.dataController->insert(std::move(envelope), std::move(done));
  });
}

Promise<void> VeltrixAPI::remove(std::shared_ptr<const Envelope> envelope) const {
  return storePromise([&](EnvelopeStore::Completion done) {
    environment_.dataController->remove(std::move(envelope), std::move(done));
  });
}

Promise<void> VeltrixAPI::waitForConnection() const {
  auto monitor = environment_.reachability({});
  if (!monitor) return Promise<void>::rejected(monitor.error());
  return observeReachability(*monitor);
}

}  // namespace zanthe
