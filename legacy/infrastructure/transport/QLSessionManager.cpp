#include "legacy/infrastructure/transport/QLSessionManager.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/LogFactory.hpp"

namespace zanthe {

namespace {

const std::shared_ptr<Logger>& logger() {
  static const std::shared_ptr<Logger> instance = LogFactory::create("QLSessionManager");
  return instance;
}

std::string className(const QLObject& object) {
  const char* mangled = typeid(object).name();
  int status = 0;
  char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && readable != nullptr ? readable : mangled;
  std::free(readable);
  return name;
}

}  // namespace

std::shared_ptr<QLSessionManager> QLSessionManager::create(Settings settings) {
  return std::shared_ptr<QLSessionManager>(new QLSessionManager(std::move(settings)));
}

void QLSessionManager::setRequestClient(std::shared_ptr<QLPRequestClient> client) {
  std::lock_guard lock(mutex_);
  requestClient_ = std::move(client);
}

void QLSessionManager::setDelegate(std::weak_ptr<QLPSessionDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

std::int64_t QLSessionManager::authenticationState() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::optional<QLCredentials> QLSessionManager::credentials() const {
  auto apiKey = settings_.keychain->get(KeychainKeys::apiKey);
  if (!apiKey) return std::nullopt;
  return QLCredentials{std::move(*apiKey)};
}

void QLSessionManager::tellDelegate(std::function<void(QLPSessionDelegate&)> message) {
  std::weak_ptr<QLPSessionDelegate> delegate;
  {
    std::lock_guard lock(mutex_);
    delegate = delegate_;
  }
  settings_.mainQueue->async([delegate, message = std::move(message)] {
    if (auto d = delegate.lock()) message(*d);
  });
}

void QLSessionManager::setAuthenticationState(std::int64_t state) {
  std::int64_t old = 0;
  {
    std::lock_guard lock(mutex_);
    old = state_;
    state_ = state;
  }
  postChange(kAuthenticationStateKey, QLKVChange::setting(old, state));
}

void QLSessionManager::authenticateWithCredentials(const QLCredentials& credentials) {
  if (!settings_.keychain->set(credentials.apiKey, KeychainKeys::apiKey)) {
    logger()->warn("The API key could not be kept in the keychain");
  }
  tellDelegate([apiKey = credentials.apiKey](QLPSessionDelegate& d) {
    d.willAuthenticateWithApiKey(apiKey);
  });
  setAuthenticationState(QLAuthenticationStateAuthenticating);
  std::weak_ptr<QLSessionManager> weak = weak_from_this();
  settings_.addressSource(credentials, [weak, credentials](AddressResult address) {
    auto self = weak.lock();
    if (!self) return;
    if (address) {
      self->connectTo(*address, credentials);
      return;
    }
    self->tellDelegate([error = address.error()](QLPSessionDelegate& d) {
      d.authenticationFailedWithError(error);
    });
    self->settings_.engineQueue->async([weak] {
      if (auto again = weak.lock()) {
        again->setAuthenticationState(QLAuthenticationStateNotAuthenticated);
      }
    });
  });
}

void QLSessionManager::connectTo(const QLHTTPTransportServerAddressImpl& address,
                                 const QLCredentials& credentials) {
  auto request = std::make_shared<QLAuthenticationRequest>();
  request->apiKey = credentials.apiKey;
  request->installationID = settings_.installationID;
  request->targetAddress = address.url();
  std::shared_ptr<QLPRequestClient> client;
  {
    std::lock_guard lock(mutex_);
    client = requestClient_;
  }
  std::weak_ptr<QLSessionManager> weak = weak_from_this();
  client->beginDispatchRequest(
      request,
      [weak](const QLTransportRequestPtr&, const QLObjectPtr& response) {
        if (auto self = weak.lock()) self->judge(response);
      },
      settings_.redirectionObserver);
}

void QLSessionManager::judge(const QLObjectPtr& response) {
  // The state is set before the delegate's message is queued, so the delegate reads the state
  // its message reports.
  if (auto success = std::dynamic_pointer_cast<QLAuthenticationSuccessResponse>(response)) {
    logger()->info("Session authenticated");
    // The notifications, the product API's and telemetry's requests name the application the
    // server authenticated; set before the state, which starts them.
    ZantheSDKContext::shared()->setApplicationId(
        success->applicationId.empty() ? std::nullopt
                                       : std::optional<std::string>(success->applicationId));
    setAuthenticationState(QLAuthenticationStateAuthenticated);
    tellDelegate([](QLPSessionDelegate& d) { d.authenticationWasSuccessful(); });
    return;
  }
  setAuthenticationState(QLAuthenticationStateNotAuthenticated);
  if (auto denied = std::dynamic_pointer_cast<QLAuthenticationDeniedResponse>(response)) {
    tellDelegate([reason = denied->reason](QLPSessionDelegate& d) {
      d.authenticationWasDeniedWithReason(reason);
    });
  } else if (auto failed = std::dynamic_pointer_cast<QLErrorResponse>(response)) {
    tellDelegate(
        [error = failed->error](QLPSessionDelegate& d) { d.authenticationFailedWithError(error); });
  } else {
    const std::string received = response ? className(*response) : "nil";
    Error error{kErrorDomain, kUnexpectedResponse,
                "The authentication reply is of an unexpected class: " + received};
    logger()->warn("Unexpected authentication reply", error);
    tellDelegate([error](QLPSessionDelegate& d) { d.authenticationFailedWithError(error); });
  }
}

void QLSessionManager::endSession(std::optional<Error> error) {
  settings_.keychain->remove(KeychainKeys::apiKey);
  // No request of a later session, of this key or another, goes out under this application.
  ZantheSDKContext::shared()->setApplicationId(std::nullopt);
  setAuthenticationState(QLAuthenticationStateNotAuthenticated);
  if (error) {
    tellDelegate([e = *error](QLPSessionDelegate& d) { d.didEndSessionWithError(e); });
  } else {
    tellDelegate([](QLPSessionDelegate& d) { d.didEndSession(); });
  }
}

void QLSessionManager::logOut() {
  endSession(std::nullopt);
}

void QLSessionManager::logOutWithError(const Error& error) {
  endSession(error);
}

}  // namespace zanthe
