#include "legacy/infrastructure/transport/QLTransportMessages.hpp"

namespace zanthe {

QLErrorResponse::QLErrorResponse(std::string name, std::string description, bool fatal)
    : error{std::move(name), 0, std::move(description)}, isFatal(fatal) {}

QLErrorResponse::QLErrorResponse(const Error& exception, bool fatal)
    : error(exception), isFatal(fatal) {}

bool QLIsCancellation(const QLObjectPtr& response) {
  const auto error = std::dynamic_pointer_cast<QLErrorResponse>(response);
  return error != nullptr && error->error.domain == kQLCancelledErrorName;
}

void QLRegisterTransportClasses(QLTypeRegistry::Builder& builder) {
  builder.addAbstractClass<QLTransportRequest>("QLTransportRequest");
  builder.addClass<QLAuthenticationRequest, QLTransportRequest>("QLAuthenticationRequest")
      .property("apiKey", &QLAuthenticationRequest::apiKey)
      .property("installationID", &QLAuthenticationRequest::installationID);
  builder.addClass<QLRuleSetRequest, QLTransportRequest>("QLRuleSetRequest")
      .property("installationID", &QLRuleSetRequest::installationID)
      .property("location", &QLRuleSetRequest::location);
  builder.addAbstractClass<QLAuthenticationResponse>("QLAuthenticationResponse");
  builder
      .addClass<QLAuthenticationSuccessResponse, QLAuthenticationResponse>(
          "QLAuthenticationSuccessResponse")
      .property("applicationId", &QLAuthenticationSuccessResponse::applicationId);
  builder
      .addClass<QLAuthenticationDeniedResponse, QLAuthenticationResponse>(
          "QLAuthenticationDeniedResponse")
      .property("reason", &QLAuthenticationDeniedResponse::reason);
}

}  // namespace zanthe
