// The older transport against the local backend: a registry with the transport's classes and a
// small rule set, the backend's older routes, and a blocking dispatch that pumps the main queue.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/infrastructure/transport/QLHTTPServerRequestClient.hpp"
#include "legacy/infrastructure/transport/QLTransportMessages.hpp"
#include "platform/MainQueue.hpp"
#include "platform/SerialQueue.hpp"
#include "testing/LegacyTransportBackend.hpp"
#include "testing/LocalBackend.hpp"

namespace zanthe::transport_test {

struct DownloadedRuleSet : QLObject {
  std::string name;
  std::int64_t version = 0;
};

inline std::shared_ptr<const QLTypeRegistry> makeRegistry() {
  auto builder = QLTypeRegistry::builder();
  QLRegisterTransportClasses(builder);
  builder.addClass<DownloadedRuleSet>("DownloadedRuleSet")
      .property("name", &DownloadedRuleSet::name)
      .property("version", &DownloadedRuleSet::version);
  return builder.build();
}

inline constexpr const char* kEndpointPath = "/zantheapi-v1";

// Waits (pumping the main queue) until `done` holds; false after `seconds`.
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 10.0) {
  return MainQueue::shared()->runUntil(done, seconds);
}

// Every answer a callback received, in order.
struct Answers {
  std::mutex mutex;
  std::vector<QLObjectPtr> responses;

  QLRequestCallback callback() {
    return [this](const QLTransportRequestPtr&, const QLObjectPtr& response) {
      std::lock_guard lock(mutex);
      responses.push_back(response);
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return responses.size();
  }
  QLObjectPtr first() {
    std::lock_guard lock(mutex);
    return responses.empty() ? nullptr : responses.front();
  }
};

inline QLObjectPtr dispatch(QLPRequestClient& client, const QLTransportRequestPtr& request,
                            QLRedirectionObserver observer = nullptr) {
  Answers answers;
  client.beginDispatchRequest(request, answers.callback(), std::move(observer));
  EXPECT_TRUE(pumpUntil([&] { return answers.count() > 0; }));
  return answers.first();
}

inline std::shared_ptr<QLRuleSetRequest> ruleSetRequest() {
  return std::make_shared<QLRuleSetRequest>();
}

}  // namespace zanthe::transport_test
