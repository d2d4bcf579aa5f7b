// QLSessionManager: authenticates the host's credentials with the product API through the
// older transport and tells the session delegate how it went.
//
//   auto manager = QLSessionManager::create({.keychain = keychain, .addressSource = source, ...});
//   manager->setRequestClient(std::make_shared<QLSessionRequestClient>(persistent, manager));
//   manager->setDelegate(delegate);
//   manager->authenticateWithCredentials({.apiKey = key});
//
// Authentication: the delegate hears willAuthenticateWithApiKey; the state becomes 1; the address
// source gives the server (its failure goes to authenticationFailedWithError and the state back
// to 0 on the engine queue); the authentication request goes there and its answer is judged by
// class: success (state 2), denied with its reason, an error response, or anything else, which
// is reported as an error naming the class received. Every state but 2 ends as 0.
// The API key is kept in the keychain (never logged); logOut removes it.
// Threads: delegate messages are always sent asynchronously on the main queue; `mutex_` guards
// the state, the credentials and the delegate; state changes are posted outside it.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <mutex>

#include "core/keychain/Keychain.hpp"
#include "legacy/infrastructure/transport/QLPRequestClient.hpp"
#include "legacy/infrastructure/transport/QLPSessionManager.hpp"
#include "platform/Executor.hpp"

namespace zanthe {

// Every message is optional; they all arrive on the main queue.
class QLPSessionDelegate {
 public:
  virtual ~QLPSessionDelegate() = default;
  virtual void willAuthenticateWithApiKey(const std::string&) {}
  virtual void authenticationWasSuccessful() {}
  virtual void authenticationWasDeniedWithReason(const std::string&) {}
  virtual void authenticationFailedWithError(const Error&) {}
  virtual void didEndSession() {}
  virtual void didEndSessionWithError(const Error&) {}
};

class QLSessionManager final : public QLPSessionManager,
                               public std::enable_shared_from_this<QLSessionManager> {
 public:
  static constexpr const char* kErrorDomain = "QLSessionManager";
  static constexpr int kUnexpectedResponse = 1;

  using AddressResult = std::expected<QLHTTPTransportServerAddressImpl, Error>;
  // Finds the server for the credentials and calls back once, on any thread.
  using AddressSource =
      std::function<void(const QLCredentials&, std::function<void(AddressResult)>)>;

  struct Settings {
    std::shared_ptr<Keychain> keychain;
    AddressSource addressSource;
    std::shared_ptr<Executor> mainQueue;
    // Where the state goes back to 0 after a failed address lookup.
    std::shared_ptr<Executor> engineQueue;
    std::string installationID;
    // Hears of the authentication server's permanent moves (e.g. a redirection persister).
    QLRedirectionObserver redirectionObserver;
  };

  // REQUIRES: every member of settings but redirectionObserver is set.
  static std::shared_ptr<QLSessionManager> create(Settings settings);

  void setRequestClient(std::shared_ptr<QLPRequestClient> client);
  void setDelegate(std::weak_ptr<QLPSessionDelegate> delegate);

  void authenticateWithCredentials(const QLCredentials& credentials) override;
  void logOut() override;
  void logOutWithError(const Error& error) override;
  std::optional<QLCredentials> credentials() const override;
  std::int64_t authenticationState() const override;

 private:
  explicit QLSessionManager(Settings settings) : settings_(std::move(settings)) {}
  void connectTo(const QLHTTPTransportServerAddressImpl& address, const QLCredentials& credentials);
  void judge(const QLObjectPtr& response);
  void setAuthenticationState(std::int64_t state);
  void endSession(std::optional<Error> error);
  void tellDelegate(std::function<void(QLPSessionDelegate&)> message);

  const Settings settings_;
  mutable std::mutex mutex_;  // guards the members below
  std::shared_ptr<QLPRequestClient> requestClient_;
  std::weak_ptr<QLPSessionDelegate> delegate_;
  std::int64_t state_ = QLAuthenticationStateNotAuthenticated;
};

}  // namespace zanthe
