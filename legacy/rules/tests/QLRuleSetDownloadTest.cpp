// The rule-set provider over the older transport and the notation: downloads from the local
// backend through an authenticated session, the persisted copy across a restart, and the retry
// after a server error.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/infrastructure/transport/QLHTTPServerRequestClient.hpp"
#include "legacy/infrastructure/transport/QLPersistentRequestClient.hpp"
#include "legacy/infrastructure/transport/QLSessionManager.hpp"
#include "legacy/infrastructure/transport/QLSessionRequestClient.hpp"
#include "legacy/rules/QLRuleModelNotation.hpp"
#include "legacy/rules/actions/QLApplicationNotificationAction.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/provider/QLNotationRuleSetSerializer.hpp"
#include "legacy/rules/provider/QLTransportRulesDownloader.hpp"
#include "legacy/rules/tests/RuleModelFixtures.hpp"
#include "platform/MainQueue.hpp"
#include "testing/CapturingLogMsg.hpp"
#include "testing/FakeSecretStore.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/LegacyTransportBackend.hpp"
#include "testing/LocalBackend.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

using testing_rules::fenceIds;
using testing_rules::fenceRuleSet;

// The tests also search file names and logged lines for this key, so it has to be text that would
// not turn up in them by chance.
constexpr const char* kApiKey = "k3y-0f-the-h0st";

TEST(QLNotationRuleSetSerializerTest, ARuleSetComesBackWithItsFencesAndArea) {
  QLNotationRuleSetSerializer serializer;
  const auto text = serializer.encode(*fenceRuleSet({"depot", "gate"}));
  ASSERT_TRUE(text.has_value()) << text.error().localizedDescription;
  const auto copy = serializer.decode(*text);
  ASSERT_TRUE(copy.has_value()) << copy.error().localizedDescription;
  EXPECT_EQ(fenceIds(*copy), (std::vector<std::string>{"depot", "gate"}));
  // The area comes back under its base type, and the cast gives null for another shape, so the
  // assertion has to stand before the radius is read.
  const auto area = std::dynamic_pointer_cast<const QLCircle>((*copy)->validArea());
  ASSERT_NE(area, nullptr);
  EXPECT_DOUBLE_EQ(area->radius(), 5000);
}

TEST(QLNotationRuleSetSerializerTest, TextThatHoldsNoRuleSetIsAnError) {
  QLKorvaneStringConfiguration notation(QLRuleModelNotation::typeRegistry());
  // The circle is written with the rule model's own registry, because the serializer encodes rule
  // sets only. The result is well-formed notation that can be refused for its class alone.
  const auto circle =
      notation.notationStringForObject(QLObjectPtr(std::make_shared<QLCircle>(QLPoint(1, 2), 3)));
  ASSERT_TRUE(circle.has_value());
  const auto text = QLNotationRuleSetSerializer().encode(*fenceRuleSet({"depot"}));
  ASSERT_TRUE(text.has_value());

  struct Case {
    const char* name;
    std::string text;
  };
  // The first three texts break off before any object is complete: half of an encoded rule set
  // still has its braces open. The last two are complete JSON and have to be refused for the class
  // they name.
  const Case cases[] = {
      {"not JSON", "{\"rules\": ["},
      {"empty", ""},
      {"truncated rule set", text->substr(0, text->size() / 2)},
      {"another class", *circle},
      {"unknown class", R"({"#class": "QLNoSuchThing"})"},
  };
  QLNotationRuleSetSerializer serializer;
  for (const auto& c : cases) {
    const auto decoded = serializer.decode(c.text);
    EXPECT_FALSE(decoded.has_value()) << c.name;
  }
  // The circle decodes as an object and is refused only afterwards, so this failure has a code of
  // its own, apart from text that cannot be read.
  EXPECT_EQ(serializer.decode(*circle).error().code, QLNotationRuleSetSerializer::kNotARuleSet);
}

// A rule set whose notification action carries the set itself in its custom data, written as a
// bare rule set and as a rules response.
struct CyclicRules {
  std::string ruleSet;
  std::string response;
};
// Builds one set, makes it reach itself, writes it in both forms and takes the loop apart again. A
// failed encoding throws from value(), so no caller gets an empty text.
CyclicRules cyclicRulesTexts() {
  auto set = fenceRuleSet({"depot"});
  auto notify = std::make_shared<QLApplicationNotificationAction>();
  // Closes the loop: the set holds its setup actions, the action holds its custom data, and the
  // custom data holds the set.
  notify->customData()->set("set", set);
  set->setupActions().items().push_back(notify);
  QLNotationRuleSetSerializer serializer;
  CyclicRules texts{serializer.encode(*set).value(),
                    serializer.encodeResponse(QLRulesResponse(set, nullptr)).value()};
  // Opens the loop once both texts are written, so that the objects built here do not hold one
  // another after the return. Clearing any earlier would leave the action out of the texts.
  set->setupActions().items().clear();
  return texts;
}

// Every holder lets go in the end: a rules file or a reply whose graph has a cycle is then freed,
// and not before.
TEST(QLNotationRuleSetSerializerTest, ACyclicRuleSetIsFreedWhenItsLastHolderLetsGo) {
  const CyclicRules texts = cyclicRulesTexts();
  // A weak pointer watches the set without being one of its holders, so it can tell when the last
  // of them has gone.
  std::weak_ptr<QLRuleSet> loaded;
  {
    auto decoded = QLNotationRuleSetSerializer().decode(texts.ruleSet);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().localizedDescription;
    loaded = *decoded;
    // Shows that the action came back from the text. Without it there would be no cycle, and the
    // expiry below would prove nothing.
    ASSERT_EQ((*decoded)->setupActions().count(), 1u);
  }
  EXPECT_TRUE(loaded.expired());

  // A reply, as the transport hands it over: its root is gone once the callback has run.
  QLKorvaneStringConfiguration transport(QLTransportRulesDownloader::typeRegistry());
  std::weak_ptr<QLObject> reply;
  std::optional<std::expected<QLRulesResponse, Error>> answer;
  {
    auto response = transport.objectForNotationString(texts.response);
    ASSERT_TRUE(response.has_value()) << response.error().localizedDescription;
    reply = objectOf(*response);
    // The answer is taken out while the response is still alive. At the closing brace the response
    // goes, and the answer is the one holder this test has left.
    answer = QLTransportRulesDownloader::answerForResponse(objectOf(*response));
  }
  ASSERT_TRUE(answer->has_value());
  const std::weak_ptr<QLRuleSet> downloaded = (*answer)->rulesSet;
  // Reads the set after the response has gone: its fence and its action must still be there, so
  // the graph may not be taken apart together with the reply.
  EXPECT_EQ(fenceIds((*answer)->rulesSet), std::vector<std::string>{"depot"});
  EXPECT_EQ((*answer)->rulesSet->setupActions().count(), 1u);
  answer.reset();
  EXPECT_TRUE(downloaded.expired());
  // The reply is checked only after the answer has been dropped, so an answer may keep its reply
  // alive until then, but no longer.
  EXPECT_TRUE(reply.expired());
}

TEST(QLTransportRulesDownloaderTest, EachResponseClassGivesItsAnswer) {
  const auto set = fenceRuleSet({"depot"});
  const auto configuration =
      std::make_shared<const QLDeviceConfiguration>(QLDeviceConfiguration{.triggerEngine = "QL"});
  struct Case {
    const char* name;
    QLObjectPtr response;
    std::optional<Error> error;  // nothing: the rule set
    // Null stands for an answer without a configuration, which is what a bare rule set and a
    // response built without one must both give.
    std::shared_ptr<const QLDeviceConfiguration> configuration = nullptr;
  };
  // An error response passes its first two arguments on as the domain and the text of the error:
  // "HTTP" and "Internal Server Error" come out unchanged. An object of another class is named in
  // the text, and a null response reads "no object".
  const Case cases[] = {
      {"rule set", set, std::nullopt},
      {"rules response", std::make_shared<QLRulesResponse>(set, configuration), std::nullopt,
       configuration},
      {"rules response without a configuration", std::make_shared<QLRulesResponse>(set, nullptr),
       std::nullopt},
      {"error response", std::make_shared<QLErrorResponse>("HTTP", "Internal Server Error", false),
       Error{"HTTP", 0, "Internal Server Error"}},
      {"other class", std::make_shared<QLAuthenticationSuccessResponse>(),
       Error{QLTransportRulesDownloader::kErrorDomain,
             QLTransportRulesDownloader::kUnexpectedResponse,
             "unexpected response QLAuthenticationSuccessResponse"}},
      {"nothing", nullptr,
       Error{QLTransportRulesDownloader::kErrorDomain,
             QLTransportRulesDownloader::kUnexpectedResponse, "unexpected response no object"}},
  };
  for (const auto& c : cases) {
    const auto answer = QLTransportRulesDownloader::answerForResponse(c.response);
    if (!c.error) {
      ASSERT_TRUE(answer.has_value()) << c.name;
      // Compares pointers: the answer hands on the very set that was in the response, not an equal
      // copy.
      EXPECT_EQ(answer->rulesSet, set) << c.name;
      EXPECT_EQ(answer->configuration, c.configuration) << c.name;
    } else {
      ASSERT_FALSE(answer.has_value()) << c.name;
      EXPECT_EQ(answer.error().domain, c.error->domain) << c.name;
      EXPECT_EQ(answer.error().localizedDescription, c.error->localizedDescription) << c.name;
    }
  }
}

// The session as the provider sees it, following the session manager.
class SessionState final : public QLPAuthenticationStateProvider {
 public:
  explicit SessionState(std::shared_ptr<QLSessionManager> manager) : manager_(std::move(manager)) {}
  // The state is a property of this class that startProvider moves by hand; only the credentials
  // are asked of the manager. A session that ends in the manager therefore does not reach the
  // provider through here.
  QLObservableProperty<std::int64_t>& authenticationState() override { return state; }
  std::optional<QLCredentials> credentials() const override { return manager_->credentials(); }
  QLObservableProperty<std::int64_t> state{"authenticationState", 0};

 private:
  std::shared_ptr<QLSessionManager> manager_;
};

class NoLocations final : public QLPLocationSource {
 public:
  QLObservableProperty<std::optional<Location>>& location() override { return value; }
  // Empty until a test sets it. The location test publishes its positions through this property,
  // and the other tests leave it alone.
  QLObservableProperty<std::optional<Location>> value{"location"};
};

class NoTelemetry final : public QLPRulesDownloadTelemetry {
 public:
  void rulesDownloadRequestedBy(const std::string&) override {}
  void rulesDownloadBegin() override {}
  void rulesDownloadEnd() override {}
};

// Runs the real downloader, session client and persister against a local server, while time and
// the transport's callbacks are driven by hand. Replies are handled only while pumpUntil runs, and
// scheduled tasks come due only when timers_ is advanced, so a test decides when each step
// happens.
class QLRuleSetDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLLogMsg::setSharedLogMsg(log_);
    backend_ = LocalBackend::start();
    ASSERT_NE(backend_, nullptr);
    legacy_ = std::make_unique<LegacyTransportBackend>(
        *backend_, QLTransportRulesDownloader::typeRegistry(), "/zantheapi-v1");
    // The server has to know the key before the manager authenticates with it, and it needs a rule
    // set to serve before a provider asks for one. Tests that want other rules call serveRuleSet
    // again before they start their provider.
    legacy_->acceptApiKey(kApiKey, "app-1");
    legacy_->serveRuleSet(fenceRuleSet({"depot", "gate"}));
    const auto endpoint = QLHTTPTransportServerAddressImpl(*Url::parse(legacy_->endpointUrl()));
    http_ = std::make_shared<QLHTTPServerRequestClient>(
        std::make_shared<QLKorvaneStringConfiguration>(QLTransportRulesDownloader::typeRegistry()),
        endpoint, callbacks_);
    // The address source answers at once with the local endpoint, whatever the credentials. The
    // engine queue is created in place with no handle kept, so pumpUntil runs the main queue and
    // callbacks_ but not this one.
    manager_ = QLSessionManager::create({
        .keychain = std::make_shared<Keychain>(std::make_shared<FakeSecretStore>()),
        .addressSource = [endpoint](const QLCredentials&, auto done) { done(endpoint); },
        .mainQueue = MainQueue::shared(),
        .engineQueue = std::make_shared<ManualExecutor>("engine"),
        .installationID = "install-1",
        .redirectionObserver = nullptr,
    });
    // The client needs the manager and the manager needs the client, so the manager is created
    // first and is given its client afterwards. That must be done before
    // authenticateWithCredentials, which has to reach the server.
    sessionClient_ = std::make_shared<QLSessionRequestClient>(
        std::make_shared<QLPersistentRequestClient>(http_), manager_);
    manager_->setRequestClient(sessionClient_);
    manager_->authenticateWithCredentials(QLCredentials::credentialsWithApiKey(kApiKey));
    // Each test starts from a live session. If the login does not finish in time, this fatal
    // failure keeps GoogleTest from running the test body against a half-built fixture.
    ASSERT_TRUE(pumpUntil(
        [&] { return manager_->authenticationState() == QLAuthenticationStateAuthenticated; }));
    session_ = std::make_unique<SessionState>(manager_);
    downloader_ = std::make_unique<QLTransportRulesDownloader>(sessionClient_, "install-1");
    schedule_->setEnabled(true);
  }
  // The log is shared by the whole process, so it is taken away here; a later test would otherwise
  // go on writing into this fixture's log.
  void TearDown() override { QLLogMsg::setSharedLogMsg(nullptr); }

  // Pumps the main queue and the transport's callback queue until `done` holds (10 s at most).
  bool pumpUntil(const std::function<bool()>& done) {
    // The callbacks run inside the predicate and before `done`, so each check already sees the
    // effect of the replies handed over by then. Callers assert on the result, which is how a wait
    // that runs out of time becomes a failure.
    return MainQueue::shared()->runUntil(
        [&] {
          callbacks_->runAll();
          return done();
        },
        10.0);
  }
  // A provider of a new process over the same persisted directory, observing a session that is
  // already authenticated.
  std::shared_ptr<QLZantheAPIRuleSetProvider> startProvider() {
    // Going back to zero makes the later set a real change on a second call too, when the state
    // was left authenticated. A provider that is still alive would take the zero as a lost
    // session, so the restart test drops its old provider first.
    session_->state.set(0);
    auto provider = QLZantheAPIRuleSetProvider::create(
        *downloader_, *session_, persister_, schedule_, locations_, telemetry_, "install-ref");
    provider->startObservingAuthenticationState();
    session_->state.set(QLAuthenticationStateAuthenticated);
    return provider;
  }
  // Counts what reached the server, whatever it replied, so failed downloads are included. Tests
  // compare it with a count taken earlier rather than with a fixed number.
  std::size_t ruleSetRequests() const { return backend_->received(legacy_->ruleSetPath()).size(); }
  // Taking the log empties it, so a call gives only what was written since the last one, and lines
  // from other sources are dropped with the rest. Call it once and keep the result.
  std::vector<std::string> providerMessages() {
    std::vector<std::string> texts;
    for (const auto& l : log_->take()) {
      if (l.function == "QLZantheAPIRuleSetProvider") texts.push_back(l.message);
    }
    return texts;
  }

  std::shared_ptr<CapturingLogMsg> log_ = std::make_shared<CapturingLogMsg>();
  std::shared_ptr<ManualExecutor> callbacks_ = std::make_shared<ManualExecutor>("transport");
  // legacy_ is built over *backend_. Members are destroyed in reverse order, so the backend has to
  // be declared first to outlive it.
  std::unique_ptr<LocalBackend> backend_;
  std::unique_ptr<LegacyTransportBackend> legacy_;
  std::shared_ptr<QLHTTPServerRequestClient> http_;
  std::shared_ptr<QLSessionManager> manager_;
  std::shared_ptr<QLSessionRequestClient> sessionClient_;
  std::unique_ptr<SessionState> session_;
  std::unique_ptr<QLTransportRulesDownloader> downloader_;
  // The order of these members matters: timers_ is built on clock_, and schedule_ on now_, timers_
  // and clock_. Moving one up would hand an unbuilt object to its user.
  ManualClock clock_;
  ManualTimerService timers_{clock_};
  std::shared_ptr<ImmediateExecutor> now_ = std::make_shared<ImmediateExecutor>();
  std::shared_ptr<QLTaskSchedule> schedule_ = QLTaskSchedule::create(now_, now_, timers_, clock_);
  TemporaryDirectory dir_;
  QLNotationRuleSetSerializer serializer_;
  // Built from dir_ and serializer_, so it stays below both. The providers of a test share it, and
  // the folder is what carries the rules over a restart.
  QLRulesPersister persister_{dir_.path(), serializer_};
  NoLocations locations_;
  NoTelemetry telemetry_;
};

TEST_F(QLRuleSetDownloadTest, DownloadsPersistsAndServesThePersistedCopyAfterARestart) {
  const auto credentials = QLCredentials::credentialsWithApiKey(kApiKey);
  auto provider = startProvider();
  ASSERT_TRUE(pumpUntil([&] { return provider->currentRuleSet() != nullptr; }));
  EXPECT_EQ(fenceIds(provider->currentRuleSet()), (std::vector<std::string>{"depot", "gate"}));
  EXPECT_EQ(ruleSetRequests(), 1u);
  // The request went in the notation, with the session's installation.
  const auto sent = backend_->received(legacy_->ruleSetPath());
  // Looks for the class name in the raw body, which shows that the request was written as notation
  // without depending on its layout.
  EXPECT_NE(sent[0].body.find("QLRuleSetRequest"), std::string::npos);
  EXPECT_NE(sent[0].body.find("install-1"), std::string::npos);
  // What is persisted is the notation, under a name that does not hold the key.
  EXPECT_EQ(fenceIds(persister_.loadRulesForCredentials(credentials)),
            (std::vector<std::string>{"depot", "gate"}));
  EXPECT_EQ(persister_.fileForCredentials(credentials).string().find(kApiKey), std::string::npos);

  // A new process while the server is changing its rules: the persisted set serves at once.
  provider.reset();
  // The server now offers one fence where the file holds two, so the two sources can be told apart
  // by the rules they give.
  legacy_->serveRuleSet(fenceRuleSet({"yard"}));
  auto restarted = startProvider();
  // Nothing has been pumped since the start, so no reply can have been handled yet: these two
  // fences can only come from the file. One fence appears when the download has replaced them.
  EXPECT_EQ(fenceIds(restarted->currentRuleSet()), (std::vector<std::string>{"depot", "gate"}));
  ASSERT_TRUE(pumpUntil([&] { return fenceIds(restarted->currentRuleSet()).size() == 1; }));
  EXPECT_EQ(fenceIds(restarted->currentRuleSet()), std::vector<std::string>{"yard"});
  EXPECT_EQ(fenceIds(persister_.loadRulesForCredentials(credentials)),
            std::vector<std::string>{"yard"});
}

// A rules response whose configuration names its trigger engine with a number.
std::string responseWithABrokenConfiguration() {
  const QLRulesResponse response(fenceRuleSet({"depot", "gate"}),
                                 std::make_shared<const QLDeviceConfiguration>(
                                     QLDeviceConfiguration{.applicationLoggingEnabled = true}));
  auto notation =
      nlohmann::json::parse(QLNotationRuleSetSerializer().encodeResponse(response).value());
  // The other tests give the trigger engine as a string. The number leaves the JSON valid and the
  // rule set whole, so only the configuration can make the reply unreadable. The subscript also
  // adds the key if the encoder left it out.
  notation["configuration"]["triggerEngine"] = 5;
  return notation.dump();
}

TEST_F(QLRuleSetDownloadTest, AServerErrorKeepsTheRulesAndRetriesAfterFiveMinutes) {
  const auto configuration =
      std::make_shared<const QLDeviceConfiguration>(QLDeviceConfiguration{.triggerEngine = "QL"});
  // Replaces the bare set from SetUp, because only a full rules response carries a configuration,
  // and the test has to show that it outlives failed and bare answers.
  legacy_->serveRuleSet(
      std::make_shared<QLRulesResponse>(fenceRuleSet({"depot", "gate"}), configuration));
  auto provider = startProvider();
  ASSERT_TRUE(pumpUntil([&] { return provider->currentRuleSet() != nullptr; }));
  ASSERT_NE(provider->deviceConfiguration(), nullptr);
  EXPECT_EQ(*provider->deviceConfiguration(), *configuration);
  log_->take();

  struct Case {
    const char* name;
    BackendReply reply;
  };
  const Case cases[] = {
      {"status 500", BackendReply{.status = 500, .body = "oops"}},
      {"status 503", BackendReply{.status = 503, .body = ""}},
      {"another class", BackendReply{.body = R"({"#class": "QLAuthenticationSuccessResponse"})"}},
  };
  for (const auto& c : cases) {
    legacy_->serveRuleSet(fenceRuleSet({"depot", "gate"}));
    // The scripted reply is spent on one request. Those after it get what serveRuleSet set last,
    // so the refresh fails and the retry succeeds.
    backend_->script(legacy_->ruleSetPath(), {c.reply});
    const auto good = provider->currentRuleSet();
    const auto before = ruleSetRequests();
    provider->refreshRuleSet();
    // The end of the update is the thing to wait for, because a failed download changes neither
    // the rules nor the configuration.
    ASSERT_TRUE(pumpUntil([&] { return !provider->isUpdating(); })) << c.name;
    EXPECT_EQ(ruleSetRequests(), before + 1) << c.name;
    EXPECT_EQ(provider->currentRuleSet(), good) << c.name;
    // The configuration of the last good answer stays (the later bare rule sets carry none).
    ASSERT_NE(provider->deviceConfiguration(), nullptr) << c.name;
    EXPECT_EQ(*provider->deviceConfiguration(), *configuration) << c.name;
    const auto lines = providerMessages();
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_TRUE(lines[0].starts_with("Server error: ")) << c.name << ": " << lines[0];
    // The error line goes to the log, so it may not repeat the key the request was made with.
    EXPECT_EQ(lines[0].find(kApiKey), std::string::npos) << c.name;
    ASSERT_EQ(schedule_->count(), 1u) << c.name;
    EXPECT_EQ(schedule_->nameOfTaskAtIndex(0), "Retry download rule") << c.name;

    // The retry is due after 300 seconds. At 299 nothing may have started, and the one second
    // added below reaches the mark.
    timers_.advance(299);
    EXPECT_FALSE(provider->isUpdating()) << c.name;
    EXPECT_EQ(ruleSetRequests(), before + 1) << c.name;
    // The rules change before the retry, so its result can be told from the set kept through the
    // error: "yard" takes the place of "gate".
    legacy_->serveRuleSet(fenceRuleSet({"depot", "yard"}));
    timers_.advance(1);
    ASSERT_TRUE(pumpUntil([&] { return provider->currentRuleSet() != good; })) << c.name;
    EXPECT_EQ(ruleSetRequests(), before + 2) << c.name;
    EXPECT_EQ(fenceIds(provider->currentRuleSet()), (std::vector<std::string>{"depot", "yard"}));
    log_->take();
    // Back to the first set, so the next case starts from a known good one.
    legacy_->serveRuleSet(fenceRuleSet({"depot", "gate"}));
    provider->refreshRuleSet();
    // Both sets have two fences and begin with "depot", so neither the size nor the first fence
    // would show that the old set is back; the last one does.
    ASSERT_TRUE(pumpUntil([&] { return fenceIds(provider->currentRuleSet()).back() == "gate"; }));
    log_->take();
  }
}

// The request names where the device is when a usable position is known.
TEST_F(QLRuleSetDownloadTest, TheRequestCarriesTheLastKnownLocation) {
  auto provider = startProvider();
  ASSERT_TRUE(pumpUntil([&] { return provider->currentRuleSet() != nullptr; }));
  struct Case {
    const char* name;
    std::optional<LocationCoordinate2D> coordinate;
    bool sent;
  };
  // The limits themselves count as usable, as -90 and 180 show, while 91 lies one degree past the
  // latitude limit. NaN compares false with every number, so a check written only as "too small or
  // too large" would let it through.
  const Case cases[] = {
      {"no location", std::nullopt, false},
      {"a position", LocationCoordinate2D{52.52, 13.405}, true},
      {"the far corner", LocationCoordinate2D{-90, 180}, true},
      {"latitude out of range", LocationCoordinate2D{91, 13.405}, false},
      {"not a number", LocationCoordinate2D{std::nan(""), 13.405}, false},
  };
  QLKorvaneStringConfiguration notation(QLTransportRulesDownloader::typeRegistry());
  for (const auto& c : cases) {
    std::optional<Location> location;
    if (c.coordinate) location = Location{.coordinate = *c.coordinate, .horizontalAccuracy = 10};
    // A position outside the rules' area starts a download of its own; let it end first.
    locations_.value.set(location);
    ASSERT_TRUE(pumpUntil([&] { return !provider->isUpdating(); })) << c.name;
    const auto before = ruleSetRequests();
    provider->refreshRuleSet();
    // Both halves are needed: a higher count shows that the new request has arrived, and the end
    // of the update shows that its answer was handled before the next case begins.
    ASSERT_TRUE(pumpUntil([&] { return ruleSetRequests() > before && !provider->isUpdating(); }))
        << c.name;
    const auto body = backend_->received(legacy_->ruleSetPath()).back().body;
    const auto decoded = notation.objectForNotationString(body);
    ASSERT_TRUE(decoded.has_value()) << c.name << ": " << decoded.error().localizedDescription;
    const auto* object = std::get_if<QLObjectPtr>(&*decoded);
    ASSERT_NE(object, nullptr) << c.name;
    const auto request = std::dynamic_pointer_cast<QLRuleSetRequest>(*object);
    ASSERT_NE(request, nullptr) << c.name;
    EXPECT_EQ(request->installationID, "install-1") << c.name;
    // Casting a null location gives null again, so this line does no harm in the cases that send
    // none; they are sorted out just below.
    const auto point = std::dynamic_pointer_cast<QLPoint>(request->location);
    if (!c.sent) {
      EXPECT_EQ(request->location, nullptr) << c.name;
      EXPECT_EQ(body.find("QLPoint"), std::string::npos) << c.name;
      continue;
    }
    ASSERT_NE(point, nullptr) << c.name;
    // Compared exactly, without a tolerance: a coordinate such as 13.405 has to come through the
    // text of the request as the same double.
    EXPECT_EQ(point->latitude(), c.coordinate->latitude) << c.name;
    EXPECT_EQ(point->longitude(), c.coordinate->longitude) << c.name;
  }
}

// A reply the serializer rejects is a fatal error for the transport, which ends the session; the
// provider keeps its rules and reports the error.
struct UndecodableReplyCase {
  const char* name;
  // A function rather than a string, so the body is built when its test runs and not while the
  // parameters are being registered.
  std::string (*body)();
};

class QLRuleSetUndecodableReplyTest : public QLRuleSetDownloadTest,
                                      public ::testing::WithParamInterface<UndecodableReplyCase> {};

// A reply the notation cannot read, whichever part of it is broken, is a server error that ends
// the session as the transport ends it for any body it cannot read; the rules stay stored.
TEST_P(QLRuleSetUndecodableReplyTest, KeepsTheRules) {
  auto provider = startProvider();
  ASSERT_TRUE(pumpUntil([&] { return provider->currentRuleSet() != nullptr; }));
  const auto good = provider->currentRuleSet();
  log_->take();
  backend_->script(legacy_->ruleSetPath(), {BackendReply{.body = GetParam().body()}});
  provider->refreshRuleSet();
  ASSERT_TRUE(pumpUntil([&] { return !provider->isUpdating(); }));
  // The same object is still in use. The end of the session in the manager does not clear it,
  // because session_ keeps its authenticated state here.
  EXPECT_EQ(provider->currentRuleSet(), good);
  // SetUp serves a bare rule set, so there was no configuration before, and the broken reply must
  // not supply part of one.
  EXPECT_EQ(provider->deviceConfiguration(), nullptr);
  const auto lines = providerMessages();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("Server error: ")) << lines[0];
  // The manager is asked directly, since session_ does not change along with it, and pumping gives
  // the transport time to end the session.
  EXPECT_TRUE(pumpUntil(
      [&] { return manager_->authenticationState() == QLAuthenticationStateNotAuthenticated; }));
  EXPECT_EQ(
      fenceIds(persister_.loadRulesForCredentials(QLCredentials::credentialsWithApiKey(kApiKey))),
      (std::vector<std::string>{"depot", "gate"}));
}

// One body stops in the middle of the JSON; the other is complete JSON with a wrong type inside.
// GoogleTest takes only letters, digits and underscores in these names, hence no spaces as in the
// tables above.
INSTANTIATE_TEST_SUITE_P(
    Bodies, QLRuleSetUndecodableReplyTest,
    ::testing::Values(
        UndecodableReplyCase{"TruncatedRuleSet",
                             [] { return std::string(R"({"#class": "QLRuleSet", "rules": )"); }},
        UndecodableReplyCase{"ConfigurationOfTheWrongShape", &responseWithABrokenConfiguration}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zanthe
