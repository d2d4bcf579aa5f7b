// ZantheAPIs: the global configuration lookup as the older layer's authentication runs it. On
// success it stores the notification URL in the shared context, then hands the product API URL
// to the completion; on failure it logs the error's description (through the "ZantheAPIs" logger
// and one line on standard output) and hands on the error, leaving the context unchanged.
//
//   ZantheAPIs::getZantheAPIUrl(apiKey, [](std::optional<Url> url, std::optional<Error> e) { });
//
// The completion runs exactly once, on `callbackQueue` (the main queue unless told otherwise),
// with either a URL or an error. Logged texts have the API key redacted. Safe from any thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "network/ZantheAPI.hpp"
#include "platform/Error.hpp"
#include "platform/Executor.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Url.hpp"

namespace zanthe {

class ZantheAPIs {
 public:
  static constexpr const char* kLoggerScope = "ZantheAPIs";
  // Error domain of a record whose URL texts are no usable URLs.
  static constexpr const char* kInvalidRecordDomain = "GlobalConfigUrl";

  using Completion = std::function<void(std::optional<Url>, std::optional<Error>)>;

  static void getZantheAPIUrl(const std::string& apiKey, Completion completion,
                              std::shared_ptr<ZantheAPI> api = ZantheAPI::shared(),
                              std::shared_ptr<Executor> callbackQueue = MainQueue::shared());
};

}  // namespace zanthe
