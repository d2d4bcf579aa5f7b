// The session manager over the whole request-client stack against the local backend, over
// plain http on loopback and over https with a test certificate authority.
#include "legacy/infrastructure/transport/QLSessionManager.hpp"

#include <gtest/gtest.h>

#include "legacy/infrastructure/tests/TransportTestSupport.hpp"
#include "legacy/infrastructure/transport/QLPersistentRequestClient.hpp"
#include "legacy/infrastructure/transport/QLRequestRedirectionPersister.hpp"
#include "legacy/infrastructure/transport/QLSessionRequestClient.hpp"
#include "persistence/DataController.hpp"
#include "persistence/store/PersistentContainer.hpp"
#include "persistence/store/StoreLocation.hpp"
#include "testing/FakeSecretStore.hpp"
#include "testing/InMemoryUserDefaults.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/TemporaryDirectory.hpp"
#include "testing/TestCertificateAuthority.hpp"

namespace zanthe {
namespace {

using namespace transport_test;

// Records every delegate message, with the thread check that they come on the main queue.
struct RecordingDelegate final : QLPSessionDelegate {
  std::vector<std::string> messages;
  std::optional<Error> lastError;
  bool allOnMain = true;

  void note(std::string message) {
    // Once false it stays false, so a single message off the main queue fails the check however
    // many correct ones follow.
    allOnMain = allOnMain && MainQueue::shared()->isCurrent();
    messages.push_back(std::move(message));
  }
  void willAuthenticateWithApiKey(const std::string&) override { note("will"); }
  void authenticationWasSuccessful() override { note("success"); }
  void authenticationWasDeniedWithReason(const std::string& reason) override {
    note("denied: " + reason);
  }
  void authenticationFailedWithError(const Error& error) override {
    // Stored before the message is noted, so a test that waits for the message can read the error
    // as soon as the wait ends.
    lastError = error;
    note("failed");
  }
  void didEndSession() override { note("ended"); }
  void didEndSessionWithError(const Error& error) override {
    lastError = error;
    note("ended with error");
  }
  // Messages pile up and are not cleared, so waiting for one that was already noted succeeds at
  // once; a second authentication on the same delegate could not be awaited this way.
  bool has(const std::string& message) const {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
  }
};

// Builds the real client stack over a local server. Network work runs on a serial queue and
// delegate messages on the main queue, so tests pump until a message arrives, while the engine
// queue moves only when a test runs it.
class QLSessionManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The certificate is issued for the loopback address the tests connect to; without that name
    // the https test would fail even with the authority trusted.
    ca_ = TestCertificateAuthority::create(folder_.path().string(), {"127.0.0.1"});
    ASSERT_TRUE(ca_.has_value());
  }

  // The stack over a backend; https when `tls`, trusting `caFile` (none: the system's store).
  void build(bool tls, std::optional<std::string> caFile = std::nullopt) {
    backend_ = tls ? LocalBackend::start(ca_->serverFiles()) : LocalBackend::start();
    // A fatal assertion in a helper leaves only the helper, not the test that called it, so the
    // lines after build() still run when it fails.
    ASSERT_NE(backend_, nullptr);
    legacy_ = std::make_unique<LegacyTransportBackend>(*backend_, registry_, kEndpointPath);
    // The one key this backend accepts; the denial case relies on "key-2" not being registered.
    legacy_->acceptApiKey("key-1", "app-1");
    const auto endpoint = QLHTTPTransportServerAddressImpl(*Url::parse(legacy_->endpointUrl()));
    http_ = std::make_shared<QLHTTPServerRequestClient>(
        serializer_, endpoint, queue_, HttpSession::create({.caFile = std::move(caFile)}));
    std::filesystem::create_directories(folder_.path() / "store");
    store_ = std::make_shared<DataController>();
    store_->setPersistentContainer(PersistentContainer::load(
        DataController::kContainerName, storeFile(folder_.path() / "store"), Clock::system()));
    manager_ = QLSessionManager::create({
        .keychain = keychain_,
        .addressSource =
            [this, endpoint](const QLCredentials&, auto done) {
              // Read when the manager asks for an address and not when the stack is built, so a
              // test may set the error after build().
              if (addressError_) return done(std::unexpected(*addressError_));
              done(endpoint);
            },
        .mainQueue = MainQueue::shared(),
        .engineQueue = engineQueue_,
        .installationID = "install-1",
        .redirectionObserver = QLRequestRedirectionPersister::redirectionPersistingObserver(
            {.setEndpointURL =
                 [this](const Url& moved) {
                   // The moved endpoint goes into held_ first and the updated configuration is
                   // then handed back for saving, so memory and store agree.
                   held_.setEndpointURL(moved);
                   return held_;
                 },
             .store = store_}),
    });
    // Requests pass from the session client through the retrying client to the http client. The
    // session client needs the manager when it is built, while the manager sends through the
    // session client, so the manager has to exist first and receives its client afterwards. Both
    // setters must run before a test authenticates.
    session_ = std::make_shared<QLSessionRequestClient>(
        std::make_shared<QLPersistentRequestClient>(http_), manager_);
    manager_->setRequestClient(session_);
    manager_->setDelegate(delegate_);
  }

  // Starts the authentication and pumps until the delegate has noted the given message. Failure is
  // awaited in the same way as success, so the caller must name the outcome it expects or the wait
  // runs out.
  void authenticate(const std::string& apiKey, const std::string& until) {
    manager_->authenticateWithCredentials({apiKey});
    ASSERT_TRUE(pumpUntil([&] { return delegate_->has(until); })) << until;
  }

  // Declared first and so destroyed last, after the store and the authority whose files lie in it.
  TemporaryDirectory folder_;
  std::optional<TestCertificateAuthority> ca_;
  // Must stay ahead of serializer_, whose initialiser reads it; secrets_ and keychain_ depend on
  // their order in the same way.
  std::shared_ptr<const QLTypeRegistry> registry_ = makeRegistry();
  std::shared_ptr<QLKorvaneStringConfiguration> serializer_ =
      std::make_shared<QLKorvaneStringConfiguration>(registry_);
  std::shared_ptr<Executor> queue_ = SerialQueue::create("session test");
  std::shared_ptr<ManualExecutor> engineQueue_ = std::make_shared<ManualExecutor>("engine");
  std::shared_ptr<FakeSecretStore> secrets_ = std::make_shared<FakeSecretStore>();
  std::shared_ptr<Keychain> keychain_ = std::make_shared<Keychain>(secrets_);
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
  std::optional<Error> addressError_;
  // legacy_ is built on a reference to this server, so it is declared after it and goes away
  // before it.
  std::unique_ptr<LocalBackend> backend_;
  std::unique_ptr<LegacyTransportBackend> legacy_;
  std::shared_ptr<QLHTTPServerRequestClient> http_;
  // The SDK configuration a redirect moves, and the store it is saved in.
  ZantheSDKConfiguration held_{TriggerEngine::native};
  std::shared_ptr<DataController> store_;
  std::shared_ptr<QLSessionManager> manager_;
  std::shared_ptr<QLSessionRequestClient> session_;
};

TEST_F(QLSessionManagerTest, AuthenticatesOverPlainHttpOnLoopback) {
  build(false);
  authenticate("key-1", "success");

  // The exact list matters: the announcement comes first, and the success is reported once with
  // nothing after it.
  EXPECT_EQ(delegate_->messages, (std::vector<std::string>{"will", "success"}));
  EXPECT_TRUE(delegate_->allOnMain);
  EXPECT_EQ(manager_->authenticationState(), QLAuthenticationStateAuthenticated);
  ASSERT_TRUE(manager_->credentials().has_value());
  EXPECT_EQ(manager_->credentials()->apiKey, "key-1");
  const auto sent = backend_->received(legacy_->authenticationPath());
  ASSERT_EQ(sent.size(), 1u);
  // The session's identity goes with every request to the endpoint.
  EXPECT_TRUE(headerValue(sent[0].headers, "ql-device-id").has_value());
  EXPECT_EQ(headerValue(sent[0].headers, "Content-Type"), "application/json");
}

TEST_F(QLSessionManagerTest, AuthenticatesOverHttpsWithTheTestAuthority) {
  build(true, ca_->caPem);
  authenticate("key-1", "success");
  EXPECT_EQ(manager_->authenticationState(), QLAuthenticationStateAuthenticated);
}

TEST_F(QLSessionManagerTest, AnUntrustedCertificateFailsWithTheTransportsError) {
  // No authority file is given, so the system's store is used, and that does not know the
  // authority made for this test.
  build(true);
  authenticate("key-1", "failed");
  ASSERT_TRUE(delegate_->lastError.has_value());
  // This is the domain a refused status is reported under, as the "Status" case below shows; the
  // handshake failure must keep its own domain and not be turned into that one.
  EXPECT_NE(delegate_->lastError->domain, "NSNetServicesErrorDomain");
  EXPECT_NE(delegate_->lastError->code, 0);
  EXPECT_EQ(manager_->authenticationState(), QLAuthenticationStateNotAuthenticated);
  EXPECT_EQ(http_->pendingRequestCount(), 0u);
}

struct AuthenticationReplyCase {
  const char* name;
  std::optional<BackendReply> reply;  // none: the backend's own answer
  std::string apiKey;
  std::string message;
  // Checked only if the case names a domain. A denial arrives as a reason through its own delegate
  // method and brings no error.
  std::string errorDomain;
  // Left out where only the domain is fixed, as for the serializer's error.
  std::optional<int> errorCode;
};

// Adds the parameter to the fixture above, so each reply case gets a freshly built stack.
class QLSessionManagerReplyTest : public QLSessionManagerTest,
                                  public ::testing::WithParamInterface<AuthenticationReplyCase> {};

TEST_P(QLSessionManagerReplyTest, EveryAnswerButSuccessEndsNotAuthenticated) {
  const auto& c = GetParam();
  build(false);
  // Scripted before the request goes out. Without a script the backend decides by the key, which
  // is how the unknown key gets a genuine denial.
  if (c.reply) backend_->script(legacy_->authenticationPath(), {*c.reply});

  authenticate(c.apiKey, c.message);

  // One outcome message per attempt: a failure must not also be reported as a denial or as an
  // ended session.
  EXPECT_EQ(delegate_->messages, (std::vector<std::string>{"will", c.message}));
  EXPECT_TRUE(delegate_->allOnMain);
  if (!c.errorDomain.empty()) {
    ASSERT_TRUE(delegate_->lastError.has_value());
    EXPECT_EQ(delegate_->lastError->domain, c.errorDomain);
    if (c.errorCode) {
      EXPECT_EQ(delegate_->lastError->code, *c.errorCode);
    }
  }
  EXPECT_EQ(manager_->authenticationState(), QLAuthenticationStateNotAuthenticated);
  EXPECT_EQ(http_->pendingRequestCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, QLSessionManagerReplyTest,
    ::testing::Values(
        AuthenticationReplyCase{"UnknownKey", std::nullopt, "key-2",
                                std::string("denied: ") + LegacyTransportBackend::kDeniedReason, "",
                                std::nullopt},
        AuthenticationReplyCase{"Status", BackendReply{.status = 500, .body = ""}, "key-1",
                                "failed", "NSNetServicesErrorDomain", 500},
        AuthenticationReplyCase{"EmptyBody", BackendReply{.status = 200, .body = ""}, "key-1",
                                "failed", kQLEmptyResponseErrorName, 0},
        AuthenticationReplyCase{"SerializerError", BackendReply{.status = 200, .body = "[1,"},
                                "key-1", "failed", "QLNotationError", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QLSessionManagerTest, AReplyOfAnotherClassIsReportedAsAFailureNamingIt) {
  build(false);
  auto other = std::make_shared<DownloadedRuleSet>();
  // Written with the serializer the client reads with, so the body parses without error and only
  // the class of the object is wrong.
  backend_->script(legacy_->authenticationPath(),
                   {{.body = *serializer_->notationStringForObject(QLObjectPtr(other))}});

  authenticate("key-1", "failed");

  ASSERT_TRUE(delegate_->lastError.has_value());
  // The manager's own domain shows that the mismatch is found there, after the serializer has
  // accepted the reply.
  EXPECT_EQ(delegate_->lastError->domain, QLSessionManager::kErrorDomain);
  EXPECT_NE(delegate_->lastError->localizedDescription.find("DownloadedRuleSet"),
            std::string::npos);
  EXPECT_EQ(manager_->authenticationState(), QLAuthenticationStateNotAuthenticated);
}

TEST_F(QLSessionManagerTest, WithoutAnAddressTheStateFallsBackOnTheEngineQueue) {
  build(false);
  addressError_ = Error{"ZantheAPIs", 7, "no product API for the key"};

  authenticate("key-1", "failed");

  EXPECT_EQ(delegate_->lastError, addressError_);
  // The delegate already knows of the failure, but the step back to not authenticated is still
  // queued on the engine queue, which has not run yet. Code that reads the state from the failure
  // message can therefore still see "authenticating".
  EXPECT_EQ(manager_->authenticationState(), QLAuthenticationStateAuthenticating);
  engineQueue_->runAll();
  EXPECT_EQ(manager_->authenticationState(), QLAuthenticationStateNotAuthenticated);
  // The address is needed before anything can be sent, so no request may have reached the server.
  EXPECT_TRUE(backend_->received().empty());
}

TEST_F(QLSessionManagerTest, APermanentRedirectMovesTheStoredEndpoint) {
  build(false);
  // A second endpoint on the same server, with the same key accepted, so authentication succeeds
  // only if the redirect is followed to it.
  LegacyTransportBackend moved(*backend_, registry_, "/zantheapi-v2");
  moved.acceptApiKey("key-1", "app-1");
  legacy_->redirect(legacy_->authenticationPath(), 308, moved.endpointUrl() + "/authenticate");

  authenticate("key-1", "success");

  // The redirect names the full request address, but what is kept is the endpoint:
  // ".../zantheapi-v2/authenticate" is stored as ".../zantheapi-v2". Keeping the whole address
  // would put the request's own path into the base of later requests.
  EXPECT_EQ(held_.endpointURL().toString(), moved.endpointUrl());
  // Read back from the store, since held_ alone would not show that the move was saved.
  const auto saved = store_->getSDKConfigurationSync();
  EXPECT_EQ(saved.configuration.endpointURL().toString(), moved.endpointUrl());
  EXPECT_EQ(saved.configuration.triggerEngine(), TriggerEngine::native);
}

TEST_F(QLSessionManagerTest, ATemporaryRedirectLeavesTheStoredEndpoint) {
  build(false);
  LegacyTransportBackend moved(*backend_, registry_, "/zantheapi-v2");
  moved.acceptApiKey("key-1", "app-1");
  legacy_->redirect(legacy_->authenticationPath(), 307, moved.endpointUrl() + "/authenticate");

  authenticate("key-1", "success");

  // Shows that the redirect was followed, so the unchanged endpoint below is not merely the result
  // of a redirect that was ignored.
  EXPECT_EQ(backend_->received(moved.authenticationPath()).size(), 1u);
  EXPECT_EQ(held_.endpointURL(), ZantheSDKConfiguration::defaultEndpointURL());
  // Absent is stricter than unchanged: a temporary redirect must not write a configuration at all,
  // not even one with the default endpoint.
  EXPECT_EQ(store_->getSDKConfigurationSync().status, SDKConfigurationReadStatus::absent);
}

TEST_F(QLSessionManagerTest, AFatalReplyToAnAuthenticatedRequestEndsTheSession) {
  build(false);
  authenticate("key-1", "success");
  // A body that cannot be parsed. During authentication such a reply only fails the attempt; here
  // a session exists, and the same kind of error ends it.
  backend_->script(legacy_->ruleSetPath(), {{.body = "{broken"}});

  const auto response = dispatch(*session_, ruleSetRequest());

  ASSERT_TRUE(pumpUntil([&] { return delegate_->has("ended with error"); }));
  EXPECT_EQ(delegate_->lastError->domain, "QLNotationError");
  EXPECT_EQ(manager_->authenticationState(), QLAuthenticationStateNotAuthenticated);
  EXPECT_FALSE(manager_->credentials().has_value());
  // With the session over and no request pending, the client must have stopped watching the
  // manager's state.
  EXPECT_FALSE(session_->isObservingAuthenticationState());
}

TEST_F(QLSessionManagerTest, LoggingOutCancelsPendingRequestsWithoutASecondLogOut) {
  build(false);
  authenticate("key-1", "success");
  // The delay keeps the reply back long enough for the log-out to meet a request still in flight.
  backend_->script(legacy_->ruleSetPath(), {{.body = "", .delaySeconds = 0.3}});
  Answers answers;

  session_->beginDispatchRequest(ruleSetRequest(), answers.callback(), nullptr);
  // Waits until the server has the request, so the log-out cancels a real exchange and not one
  // still waiting to be sent.
  ASSERT_TRUE(pumpUntil([&] { return !backend_->received(legacy_->ruleSetPath()).empty(); }));
  EXPECT_EQ(session_->pendingAuthenticatedRequestCount(), 1u);
  // The client watches the manager's state while an authenticated request is pending; that is how
  // a log-out reaches the request.
  EXPECT_TRUE(session_->isObservingAuthenticationState());
  manager_->logOut();
  ASSERT_TRUE(pumpUntil([&] { return answers.count() > 0 && delegate_->has("ended"); }));
  // The server is stopped first, then the network queue and the main queue are drained in the
  // order a late answer would travel. Counting sooner could miss a second callback or a second
  // "ended".
  backend_->stop();
  queue_->sync([] {});
  MainQueue::shared()->runUntil([] { return false; }, 0.0);

  EXPECT_EQ(answers.count(), 1u);
  EXPECT_TRUE(QLIsCancellation(answers.first()));
  // The cancelled request comes back as an error response, which must not be taken for a failure
  // that ends the session again.
  EXPECT_EQ(delegate_->messages, (std::vector<std::string>{"will", "success", "ended"}));
  EXPECT_EQ(session_->pendingAuthenticatedRequestCount(), 0u);
  EXPECT_FALSE(session_->isObservingAuthenticationState());
  EXPECT_EQ(http_->pendingRequestCount(), 0u);
  EXPECT_FALSE(manager_->credentials().has_value());
}

}  // namespace
}  // namespace zanthe
