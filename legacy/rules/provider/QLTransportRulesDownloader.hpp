// QLTransportRulesDownloader: sends the rule-set request through the older transport (normally
// its session request client, so the download ends with the session) and hands the provider the
// answer the reply holds: a rules response (rule set and device configuration) or a bare rule
// set, which carries no configuration.
//
//   auto client = std::make_shared<QLHTTPServerRequestClient>(
//       std::make_shared<QLKorvaneStringConfiguration>(QLTransportRulesDownloader::typeRegistry()),
//       endpoint, queue);
//   QLTransportRulesDownloader downloader(sessionClient, installationID);
//
// The transport's serializer must know the rule model's classes: `typeRegistry` gives the
// transport's and the rule model's together. An error response (status, transport, a body that
// does not decode, cancellation, a configuration of the wrong shape) gives its error, so the
// provider keeps its last good rule set; a reply of any other class gives `kUnexpectedResponse`.
// The completion runs once, on the client's callback queue. Thread-safe: it keeps no state of its
// own.
#pragma once

#include <memory>
#include <string>

#include "legacy/infrastructure/transport/QLPRequestClient.hpp"
#include "legacy/rules/provider/QLZantheAPIRuleSetProvider.hpp"

namespace zanthe {

class QLTransportRulesDownloader final : public QLPRulesDownloader {
 public:
  static constexpr const char* kErrorDomain = "QLTransportRulesDownloader";
  static constexpr int kUnexpectedResponse = 1;

  // REQUIRES: client is not null.
  QLTransportRulesDownloader(std::shared_ptr<QLPRequestClient> client, std::string installationID);

  // The built-in classes, the transport's messages and the rule model's classes.
  static std::shared_ptr<const QLTypeRegistry> typeRegistry();

  // The request carries the location, when one is known with a valid coordinate, as a point
  // (QLPoint); without one the server chooses the rules for the session alone.
  void downloadRules(
      const QLCredentials& credentials, std::optional<Location> location,
      std::function<void(std::expected<QLRulesResponse, Error>)> completion) override;

  // The answer for one response object of the transport; its parts keep the response alive.
  static std::expected<QLRulesResponse, Error> answerForResponse(const QLObjectPtr& response);

 private:
  const std::shared_ptr<QLPRequestClient> client_;
  const std::string installationID_;
};

}  // namespace zanthe
