#include "legacy/rules/provider/QLTransportRulesDownloader.hpp"

#include "legacy/infrastructure/notation/QLRuntimeClass.hpp"
#include "legacy/rules/QLRuleModelNotation.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/geometry/QLPoint.hpp"

namespace zanthe {

QLTransportRulesDownloader::QLTransportRulesDownloader(std::shared_ptr<QLPRequestClient> client,
                                                       std::string installationID)
    : client_(std::move(client)), installationID_(std::move(installationID)) {}

std::shared_ptr<const QLTypeRegistry> QLTransportRulesDownloader::typeRegistry() {
  static const auto registry = [] {
    auto builder = QLTypeRegistry::builder();
    QLRegisterTransportClasses(builder);
    QLRuleModelNotation::registerClasses(builder);
    return builder.build();
  }();
  return registry;
}

void QLTransportRulesDownloader::downloadRules(
    const QLCredentials&, std::optional<Location> location,
    std::function<void(std::expected<QLRulesResponse, Error>)> completion) {
  auto request = std::make_shared<QLRuleSetRequest>();
  request->installationID = installationID_;
  if (location && location->coordinate.isValid()) {
    request->location = std::make_shared<QLPoint>(location->coordinate);
  }
  client_->beginDispatchRequest(
      request,
      [completion = std::move(completion)](const QLTransportRequestPtr&,
                                           const QLObjectPtr& response) {
        if (completion) completion(answerForResponse(response));
      },
      nullptr);
}

std::expected<QLRulesResponse, Error> QLTransportRulesDownloader::answerForResponse(
    const QLObjectPtr& response) {
  if (const auto failed = std::dynamic_pointer_cast<QLErrorResponse>(response)) {
    return std::unexpected(failed->error);
  }
  if (const auto answer = std::dynamic_pointer_cast<QLRulesResponse>(response)) {
    // The parts are held through the response: a reply whose graph has a cycle is unlinked when
    // the last pointer to its root goes, which would empty a part held on its own.
    auto held = [&](const auto& part) {
      using Part = typename std::decay_t<decltype(part)>::element_type;
      return part != nullptr ? std::shared_ptr<Part>(response, part.get()) : nullptr;
    };
    return QLRulesResponse(held(answer->rulesSet), held(answer->configuration));
  }
  // A backend that sends the bare rule set sends no device configuration.
  if (auto ruleSet = std::dynamic_pointer_cast<QLRuleSet>(response)) {
    return QLRulesResponse(std::move(ruleSet), nullptr);
  }
  // Named as the notation knows it; the transport's messages carry no name of their own.
  const QLRuntimeClass* type = response ? typeRegistry()->classOf(*response) : nullptr;
  const std::string received =
      type ? type->name() : (response ? std::string(response->className()) : "no object");
  return std::unexpected(
      Error{kErrorDomain, kUnexpectedResponse, "unexpected response " + received});
}

}  // namespace zanthe
