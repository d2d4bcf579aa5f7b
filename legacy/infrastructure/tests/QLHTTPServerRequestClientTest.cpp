// The HTTP request client against the local backend: reply forms, transport failures,
// redirects and cancellation.
#include "legacy/infrastructure/transport/QLHTTPServerRequestClient.hpp"

#include <gtest/gtest.h>

#include "legacy/infrastructure/tests/TransportTestSupport.hpp"
#include "legacy/infrastructure/transport/QLPersistentRequestClient.hpp"
#include "testing/ClosedLoopbackPort.hpp"

namespace zanthe {
namespace {

using namespace transport_test;

// Each test gets its own backend, queue and client, so scripted replies, recorded requests and
// pending counts do not carry over. The parameterised suites below derive from this fixture and
// share its setup.
class QLHTTPServerRequestClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(backend_, nullptr);
    client_ = makeClient(legacy_.endpointUrl());
  }

  // Takes the endpoint as a parameter so that a test can aim a second client away from the
  // backend. The text has to parse as a URL, because the parse result is dereferenced at once.
  std::shared_ptr<QLHTTPServerRequestClient> makeClient(const std::string& endpoint) {
    return std::make_shared<QLHTTPServerRequestClient>(
        serializer_, QLHTTPTransportServerAddressImpl(*Url::parse(endpoint)), queue_,
        HttpSession::create({}));
  }

  // The order of these members matters: the serializer and legacy_ are built from registry_, and
  // legacy_ also from *backend_, so those must be declared first. Destruction runs in reverse,
  // which ends legacy_ before the backend it refers to.
  std::shared_ptr<const QLTypeRegistry> registry_ = makeRegistry();
  std::shared_ptr<QLKorvaneStringConfiguration> serializer_ =
      std::make_shared<QLKorvaneStringConfiguration>(registry_);
  std::shared_ptr<Executor> queue_ = SerialQueue::create("transport test");
  std::unique_ptr<LocalBackend> backend_ = LocalBackend::start();
  LegacyTransportBackend legacy_{*backend_, registry_, kEndpointPath};
  std::shared_ptr<QLHTTPServerRequestClient> client_;
};

// Checks both directions of one exchange: the served rule set is rebuilt as an object on the
// client, and the body recorded by the backend is parsed back with the same serializer to show
// that installationID went out with the request.
TEST_F(QLHTTPServerRequestClientTest, TheRuleSetComesBackAsItsObjectGraph) {
  auto served = std::make_shared<DownloadedRuleSet>();
  served->name = "Stores";
  served->version = 7;
  legacy_.serveRuleSet(served);

  auto request = ruleSetRequest();
  request->installationID = "install-1";
  const auto response = std::dynamic_pointer_cast<DownloadedRuleSet>(dispatch(*client_, request));

  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->name, "Stores");
  EXPECT_EQ(response->version, 7);
  const auto received = backend_->received(legacy_.ruleSetPath());
  // An assertion rather than an expectation, since the lines below index the first element.
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  // The request object itself travels in the notation.
  auto sent = serializer_->objectForNotationString(received[0].body);
  ASSERT_TRUE(sent.has_value());
  const auto sentRequest = std::dynamic_pointer_cast<QLRuleSetRequest>(objectOf(*sent));
  ASSERT_NE(sentRequest, nullptr);
  EXPECT_EQ(sentRequest->installationID, "install-1");
  EXPECT_EQ(client_->pendingRequestCount(), 0u);
}

// One scripted reply and the error it has to turn into. A code of 0 or an empty description means
// that the test leaves that value unchecked, not that the error must hold 0 or an empty text.
struct ReplyCase {
  const char* name;
  BackendReply reply;
  std::string domain;
  int code;
  std::string description;
  bool fatal;
};

class QLHTTPServerRequestClientReplyTest : public QLHTTPServerRequestClientTest,
                                           public ::testing::WithParamInterface<ReplyCase> {};

// Scripts one reply for the rule set path and dispatches an ordinary request. The 503 case has an
// empty body yet must report its status and not the empty-response error, so the status takes
// precedence over the body.
TEST_P(QLHTTPServerRequestClientReplyTest, EachFailedReplyBecomesOneErrorResponse) {
  const ReplyCase& c = GetParam();
  backend_->script(legacy_.ruleSetPath(), {c.reply});

  const auto response =
      std::dynamic_pointer_cast<QLErrorResponse>(dispatch(*client_, ruleSetRequest()));

  // The cast gives null for any other kind of response, so this also proves that the failure
  // arrived as an error object.
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->error.domain, c.domain);
  if (c.code != 0) {
    EXPECT_EQ(response->error.code, c.code);
  }
  // The unparsable body uses this way out, which keeps the test free of the parser's exact
  // wording.
  if (!c.description.empty()) {
    EXPECT_EQ(response->error.localizedDescription, c.description);
  }
  EXPECT_EQ(response->isFatal, c.fatal);
  EXPECT_EQ(client_->pendingRequestCount(), 0u);
}

// Of these replies only the body that is not valid JSON counts as fatal; bad statuses and an empty
// body do not. The case names become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, QLHTTPServerRequestClientReplyTest,
    ::testing::Values(
        ReplyCase{"NotFound",
                  {.status = 404, .body = "{}"},
                  "NSNetServicesErrorDomain",
                  404,
                  "not found",
                  false},
        ReplyCase{"Unavailable",
                  {.status = 503, .body = ""},
                  "NSNetServicesErrorDomain",
                  503,
                  "service unavailable",
                  false},
        ReplyCase{"EmptyBody",
                  {.status = 200, .body = ""},
                  kQLEmptyResponseErrorName,
                  0,
                  kQLEmptyResponseErrorDescription,
                  false},
        ReplyCase{"NotJson", {.status = 200, .body = "{not json"}, "QLNotationError", 0, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// With no HTTP status to report, the domain must differ from the one used for bad statuses and the
// code must be nonzero. The exact values are left open because they come from the transport.
TEST_F(QLHTTPServerRequestClientTest, AFailureWithoutAnAnswerKeepsTheTransportsError) {
  const ClosedLoopbackPort closed;
  const std::string endpoint = closed.baseUrl() + kEndpointPath;
  auto client = makeClient(endpoint);

  const auto response =
      std::dynamic_pointer_cast<QLErrorResponse>(dispatch(*client, ruleSetRequest()));

  ASSERT_NE(response, nullptr);
  EXPECT_NE(response->error.domain, "NSNetServicesErrorDomain");
  EXPECT_NE(response->error.code, 0);
  EXPECT_FALSE(response->isFatal);
  EXPECT_EQ(client->pendingRequestCount(), 0u);
}

// followed and endpointMoves are separate because a temporary redirect is followed for the one
// request while the client keeps its old endpoint. The location is a function since the backend's
// base URL is known only once a test runs, after the cases have been registered.
struct RedirectCase {
  const char* name;
  int status;
  // Where the redirect points, given the backend's base URL.
  std::function<std::string(const std::string& base)> location;
  bool followed;
  bool endpointMoves;
};

class QLHTTPServerRequestClientRedirectTest : public QLHTTPServerRequestClientTest,
                                              public ::testing::WithParamInterface<RedirectCase> {};

// Two endpoints share one backend: legacy_ answers with the redirect and moved holds the rule set.
// What the backend recorded under the path of moved therefore tells whether the client went there.
TEST_P(QLHTTPServerRequestClientRedirectTest, RedirectsAreFollowedOnlyWithinTheHost) {
  const RedirectCase& c = GetParam();
  auto served = std::make_shared<DownloadedRuleSet>();
  served->name = "moved";
  LegacyTransportBackend moved(*backend_, registry_, "/zantheapi-v2");
  moved.serveRuleSet(served);
  const std::string base = backend_->baseUrl();
  legacy_.redirect(legacy_.ruleSetPath(), c.status, c.location(base));
  std::vector<std::string> reported;

  // The extra callback collects each endpoint address the client reports. Comparing the whole
  // vector later shows that a permanent move is reported exactly once and a temporary or refused
  // one not at all.
  const auto response = dispatch(*client_, ruleSetRequest(),
                                 [&](const auto&, const QLHTTPTransportServerAddressImpl& a) {
                                   reported.push_back(a.url().toString());
                                 });

  const std::string original = legacy_.endpointUrl();
  if (c.followed) {
    const auto ruleSet = std::dynamic_pointer_cast<DownloadedRuleSet>(response);
    ASSERT_NE(ruleSet, nullptr);
    EXPECT_EQ(ruleSet->name, "moved");
    EXPECT_EQ(backend_->received(moved.ruleSetPath()).size(), 1u);
  } else {
    const auto error = std::dynamic_pointer_cast<QLErrorResponse>(response);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->error.domain, QLSimpleWebRequest::kErrorDomain);
    EXPECT_EQ(error->error.code, QLSimpleWebRequest::kRedirectRefused);
    // A refused redirect must be stopped before anything is sent, so an error response alone would
    // not be enough; the target path must also have seen no request.
    EXPECT_TRUE(backend_->received(moved.ruleSetPath()).empty());
  }
  if (c.endpointMoves) {
    // The client's endpoint is compared with that of moved, not with the redirect's location,
    // which names the rule set path.
    EXPECT_EQ(client_->endpointAddress().url().toString(), moved.endpointUrl());
    EXPECT_EQ(reported, std::vector<std::string>{moved.endpointUrl()});
  } else {
    // Reached both for temporary redirects that were followed and for refused ones: in either case
    // later requests still start from the first endpoint.
    EXPECT_EQ(client_->endpointAddress().url().toString(), original);
    EXPECT_TRUE(reported.empty());
  }
  EXPECT_EQ(client_->pendingRequestCount(), 0u);
}

// The path has to agree with the endpoint path given to moved in the test above, or followed
// redirects would miss the served rule set.
std::string sameHost(const std::string& base) {
  return base + "/zantheapi-v2/ruleset";
}

// 308 and 301 are followed and move the endpoint; 307 and 302 are followed without moving it. The
// relative location shows that it is resolved against the address of the request before the host
// is compared.
INSTANTIATE_TEST_SUITE_P(
    Redirects, QLHTTPServerRequestClientRedirectTest,
    ::testing::Values(RedirectCase{"Permanent308", 308, sameHost, true, true},
                      RedirectCase{"Permanent301", 301, sameHost, true, true},
                      RedirectCase{"Temporary307", 307, sameHost, true, false},
                      RedirectCase{"Temporary302", 302, sameHost, true, false},
                      RedirectCase{
                          "RelativeTemporary", 307,
                          [](const std::string&) { return std::string("/zantheapi-v2/ruleset"); },
                          true, false},
                      // Another name of the same machine is another host.
                      RedirectCase{"OtherHost", 308,
                                   [](const std::string& base) {
                                     std::string text = base;
                                     // The 9 is the length of the replaced address text. The base
                                     // URL must contain that text: otherwise find returns npos and
                                     // replace throws.
                                     text.replace(text.find("127.0.0.1"), 9, "localhost");
                                     return text + "/zantheapi-v2/ruleset";
                                   },
                                   false, false},
                      RedirectCase{"PlainHttpElsewhere", 302,
                                   [](const std::string&) {
                                     // The .invalid top-level domain is reserved and does not
                                     // resolve, so this case depends on no real host.
                                     return std::string(
                                         "http://rules.example.invalid/zantheapi-v2/ruleset");
                                   },
                                   false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QLHTTPServerRequestClientTest, ACancelledRequestCallsBackOnceAndLeavesNothingBehind) {
  // The delay keeps the reply back for 0.3 seconds, so that the cancellation meets a request still
  // waiting for its answer.
  backend_->script(legacy_.ruleSetPath(), {{.status = 200, .body = "", .delaySeconds = 0.3}});
  auto persistent = std::make_shared<QLPersistentRequestClient>(client_);
  Answers answers;
  const auto request = ruleSetRequest();

  persistent->beginDispatchRequest(request, answers.callback(), nullptr);
  // Waiting until the backend has the request makes sure that the cancellation hits one already
  // sent, not one still queued on the client.
  ASSERT_TRUE(pumpUntil([&] { return !backend_->received(legacy_.ruleSetPath()).empty(); }));
  persistent->cancelRequest(request);
  ASSERT_TRUE(pumpUntil([&] { return answers.count() > 0; }));
  // Stopping waits for the delayed answer, which must then be dropped.
  backend_->stop();
  // An empty block run synchronously on the serial queue returns only after the work queued before
  // it, so the counts below are taken after any handling of the late answer queued by then.
  queue_->sync([] {});

  // Two events could have called back, the cancellation and the late reply; only the first may.
  EXPECT_EQ(answers.count(), 1u);
  EXPECT_TRUE(QLIsCancellation(answers.first()));
  const auto error = std::dynamic_pointer_cast<QLErrorResponse>(answers.first());
  EXPECT_FALSE(error->isFatal);
  EXPECT_EQ(error->error.localizedDescription, "cancelled");
  // The client and the persistent wrapper each keep their own record of a running request, so both
  // have to be empty.
  EXPECT_EQ(client_->pendingRequestCount(), 0u);
  EXPECT_EQ(persistent->persistentRequestStateCount(), 0u);
}

}  // namespace
}  // namespace zanthe
