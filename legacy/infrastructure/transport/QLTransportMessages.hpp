// The older transport's message objects: the requests it sends and the responses it hands back,
// all plain notation objects so the transport's serializer writes and reads them.
//
//   auto request = std::make_shared<QLAuthenticationRequest>();
//   request->apiKey = credentials.apiKey;
//   if (auto denied = std::dynamic_pointer_cast<QLAuthenticationDeniedResponse>(response)) ...
//
// `QLRegisterTransportClasses` adds them to a registry being built; the serializer then finds
// them under their own class names. Fields that only steer the transport (path, method, target
// address) are not registered, so they never reach the wire.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "legacy/infrastructure/notation/QLTypeRegistry.hpp"
#include "platform/Error.hpp"
#include "platform/Url.hpp"

namespace zanthe {

// A request the transport sends: its body is the request object itself, in the notation.
class QLTransportRequest : public QLObject {
 public:
  // Appended to the endpoint address, e.g. "authenticate".
  virtual std::string path() const = 0;
  virtual std::string httpMethod() const { return "POST"; }
  // True when the request needs an authenticated session (and is cancelled when it ends).
  virtual bool requiresAuthentication() const { return true; }

  // Sent to this address instead of the client's endpoint when set.
  std::optional<Url> targetAddress;
};

using QLTransportRequestPtr = std::shared_ptr<QLTransportRequest>;

class QLAuthenticationRequest : public QLTransportRequest {
 public:
  static constexpr const char* kPath = "authenticate";
  std::string path() const override { return kPath; }
  bool requiresAuthentication() const override { return false; }

  std::string apiKey;
  std::string installationID;
};

// The rule-set download: the answer is the rule set's object graph.
class QLRuleSetRequest : public QLTransportRequest {
 public:
  static constexpr const char* kPath = "ruleset";
  std::string path() const override { return kPath; }

  std::string installationID;
  // The device's last known position, as an object of the rule model (a point); null when none
  // is known, and then not written.
  QLObjectPtr location;
};

class QLAuthenticationResponse : public QLObject {};

class QLAuthenticationSuccessResponse : public QLAuthenticationResponse {
 public:
  std::string applicationId;
};

class QLAuthenticationDeniedResponse : public QLAuthenticationResponse {
 public:
  std::string reason;
};

// An exchange that failed: a transport or status error, an empty body, a body the serializer
// rejected, a refused redirect or a cancellation. A fatal one ends an authenticated session.
class QLErrorResponse : public QLObject {
 public:
  QLErrorResponse() = default;
  QLErrorResponse(std::string name, std::string description, bool isFatal);
  // The form of an exception raised while reading a reply: named by its domain.
  QLErrorResponse(const Error& exception, bool isFatal);

  Error error;
  bool isFatal = false;
};

// Name and description of a cancelled request's response (not fatal).
inline constexpr const char* kQLCancelledErrorName = "QLRequestCancelledException";
inline constexpr const char* kQLCancelledErrorDescription = "cancelled";
inline constexpr const char* kQLEmptyResponseErrorName = "QLEmptyResponseException";
inline constexpr const char* kQLEmptyResponseErrorDescription =
    "HTTP call returned successfully but with no data";

bool QLIsCancellation(const QLObjectPtr& response);

// Registers the request and response classes under their own names.
void QLRegisterTransportClasses(QLTypeRegistry::Builder& builder);

}  // namespace zanthe
