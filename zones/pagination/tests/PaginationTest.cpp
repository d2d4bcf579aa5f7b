/*
 * Drives a paginator step by step on one thread, with a queue run by hand, a clock moved by hand
 * and a fetcher that answers only when told. Calls such as setLocation and syncRequested post
 * work; running the queue carries it out and leaves any request recorded in the fetcher. Settling
 * that request's resolver and running the queue again brings the page, the download events and the
 * timer into view. Many tests start from holdPage, which leaves one request made at 61 s, so a
 * further one needs more than 60 s from there.
 */
#include "zones/pagination/Pagination.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/scheduling/DefaultScheduler.hpp"
#include "testing/CapturingEventBus.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps every request and answers only when the test settles it.
class FakePageFetcher final : public PageFetcher {
 public:
  // Hands back a pending promise and keeps its resolver, so a test can look at the state between
  // request and answer. The three vectors grow together: the same index in each belongs to the
  // same call.
  Promise<Page> fetchPage(const PageRequest& request, const Url& pageUrl) override {
    requests.push_back(request);
    urls.push_back(pageUrl);
    auto [promise, resolver] = Promise<Page>::pending();
    resolvers.push_back(resolver);
    return promise;
  }

  std::vector<PageRequestType> types() const {
    std::vector<PageRequestType> result;
    for (const auto& r : requests) result.push_back(r.requestType);
    return result;
  }

  std::vector<PageRequest> requests;
  std::vector<Url> urls;
  std::vector<Resolver<Page>> resolvers;
};

const GeoPoint kCentre(10.0, 50.0);

// Location takes the latitude first while GeoPoint is built longitude first, so kCentre(10, 50)
// becomes the coordinate {50, 10}.
Location fixAt(const GeoPoint& point) {
  return Location{.coordinate = {point.latitude(), point.longitude()}, .horizontalAccuracy = 10};
}

// `metres` east of the page centre.
Location fixFromCentre(double metres) {
  return fixAt(kCentre.translate(metres, 90));
}

Page circlePage(double radius, double ruleDownloadInterval = 300) {
  return Page{.zones = {},
              .geometry = Geometry(GeoCircle(kCentre, radius)),
              .ruleDownloadInterval = ruleDownloadInterval,
              .creationDate = Date{}};
}

// One clock, queue and log capture serve a whole test, however many paginators it builds in turn.
// A new paginator does not set the clock back; its 60 s window counts from its own construction.
class PaginationTest : public ::testing::Test {
 protected:
  PaginationTest() { pagination = makePagination(); }

  // Each paginator gets a fetcher of its own, so the request counts start at zero again when a
  // looping test builds another.
  std::shared_ptr<Pagination> makePagination() {
    api = std::make_shared<FakePageFetcher>();
    PaginationEnvironment environment;
    environment.api = api;
    environment.queue = queue;
    environment.clock = &timers.clock();
    environment.scheduler =
        std::make_shared<DefaultScheduler>(DispatchTimerContext{&timers, immediate, immediate});
    environment.requestSources = sources();
    return Pagination::create(*Url::parse("https://zones.example/zonesAtGeometry"), environment);
  }

  // Fixed answers make an encoded body comparable word for word. `appInfo` wraps the metadata it
  // is given, which lets a test see that the map reached the body.
  PageRequestSources sources() {
    PageRequestSources sources;
    sources.clock = &timers.clock();
    sources.applicationState = [] { return SDKApplicationState::background; };
    sources.triggerEngine = [] { return TriggerEngine::native; };
    sources.deviceInfo = [] { return json::Value{{"id", "DEVICE"}}; };
    sources.appInfo = [](const std::map<std::string, std::string>& metadata) {
      return json::Value{{"customEventMetaData", metadata}};
    };
    sources.customEventMetaData = [] { return std::map<std::string, std::string>{{"k", "v"}}; };
    return sources;
  }

  // Lets the paginator's queue run what was posted to it.
  void settle() { queue->runAll(); }

  // A tick that falls due only posts to the paginator's queue, so its request shows up after the
  // settle, not after the clock has moved.
  void advance(double seconds) {
    timers.advance(seconds);
    settle();
  }

  // Switched on, a first page of `radius` around the centre held, the device at the centre, 61 s
  // after construction.
  void holdPage(double radius = 1000, double ruleDownloadInterval = 300) {
    // Switching on without a fix asks for nothing, so the fix given 61 s later is what triggers
    // the single request expected below.
    pagination->setEnabled(true);
    advance(61);
    pagination->setLocation(fixAt(kCentre));
    settle();
    // A failed ASSERT leaves only this helper, not the calling test. It keeps back() from being
    // called on an empty vector.
    ASSERT_EQ(api->requests.size(), 1u);
    api->resolvers.back().fulfill(circlePage(radius, ruleDownloadInterval));
    settle();
  }

  // The rule download events raised, log events left out.
  std::vector<Event> downloadEvents() const {
    std::vector<Event> events;
    for (const auto& e : bus->events()) {
      if (e.eventType() != "log") events.push_back(e);
    }
    return events;
  }

  std::vector<std::string> eventTypes() const {
    std::vector<std::string> types;
    for (const auto& e : downloadEvents()) types.push_back(e.eventType());
    return types;
  }

  ScopedEventBus bus;
  LogCapture logs;
  ManualTimerService timers;
  std::shared_ptr<ManualExecutor> queue = std::make_shared<ManualExecutor>("pagination");
  std::shared_ptr<ImmediateExecutor> immediate = std::make_shared<ImmediateExecutor>();
  std::shared_ptr<FakePageFetcher> api;
  // Declared last, so this reference is released first, while the timers whose clock the
  // environment points to still exist.
  std::shared_ptr<Pagination> pagination;
};

TEST_F(PaginationTest, NoRequestWithinSixtySecondsOfTheLastOne) {
  EXPECT_EQ(pagination->name(), "pagination");
  pagination->setEnabled(true);
  settle();
  EXPECT_TRUE(pagination->isEnabled());

  advance(10);
  // At 10 s the fix is too early to ask, and no request is put off for later: the queue stays
  // without one until a new trigger comes after the window.
  pagination->setLocation(fixFromCentre(0));
  settle();
  advance(50);  // exactly 60 s after construction: still suppressed
  pagination->setLocation(fixFromCentre(5000));
  settle();
  EXPECT_THAT(api->requests, IsEmpty());

  // 61 s after construction the same fix as before gets through, which shows that the window alone
  // held it back.
  advance(1);
  pagination->setLocation(fixFromCentre(5000));
  settle();
  EXPECT_THAT(api->types(), ElementsAre(PageRequestType::paging));
  EXPECT_EQ(api->urls[0].toString(), "https://zones.example/zonesAtGeometry");

  advance(30);  // a second trigger 30 s later
  pagination->setLocation(fixFromCentre(6000));
  settle();
  EXPECT_EQ(api->requests.size(), 1u);
}

TEST_F(PaginationTest, SwitchedOffNothingIsAskedButFixesAreKept) {
  // Past the window, so only the switch can be what stops the request.
  advance(61);
  pagination->setLocation(fixFromCentre(0));
  settle();
  EXPECT_THAT(api->requests, IsEmpty());
  EXPECT_EQ(pagination->location(), fixFromCentre(0));

  pagination->setEnabled(true);  // with a known fix: asks at once
  settle();
  EXPECT_THAT(api->types(), ElementsAre(PageRequestType::paging));
}

TEST_F(PaginationTest, OnlyAFixOutsideTheEffectiveAreaAsksForAPage) {
  holdPage(1000);
  // 61 s after the first request the window is open, so the position alone decides. The 1000 m
  // page has an effective area of 800 m: 700 m lies inside and 900 m outside, though still within
  // the page's own circle.
  advance(61);

  pagination->setLocation(fixFromCentre(700));
  settle();
  EXPECT_EQ(api->requests.size(), 1u);

  pagination->setLocation(fixFromCentre(900));
  settle();
  ASSERT_EQ(api->requests.size(), 2u);
  EXPECT_EQ(api->requests[1].requestType, PageRequestType::paging);
}

TEST_F(PaginationTest, AFirstPageIsPublishedAndReported) {
  std::vector<Page> received;
  auto owner = std::make_shared<int>(0);
  // `owner` stays alive to the end of the test so that the subscription does too.
  pagination->currentPage().subscribe(owner, [&](const Page& page) { received.push_back(page); });

  holdPage(1000, 300);

  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].ruleDownloadInterval, 300);
  ASSERT_TRUE(pagination->currentPage().lastValue());
  EXPECT_THAT(eventTypes(),
              ElementsAre("rulesDownloadRequested", "rulesDownloadBegin", "rulesDownloadEnd"));
  const auto events = downloadEvents();
  ASSERT_TRUE(events[0].payload());
  EXPECT_EQ(events[0].payload()->data.at("cause"), PayloadValue{std::string("paging")});
  // Only the request event carries a cause; begin and end come without a payload.
  EXPECT_FALSE(events[1].payload());
  EXPECT_FALSE(events[2].payload());
  EXPECT_THAT(logs.messages("Pagination"),
              ElementsAre("RDI timer Started: 2020-01-01 00:01:01 +0000"));
}

// Compares the key list as a sequence, so a moved key fails as well as a missing one. The numbers
// differ from field to field, which exposes swapped fields, and the whole fractions used have
// exact binary values, so plain equality holds.
TEST_F(PaginationTest, TheRequestBodyHasTheWireKeysInOrder) {
  struct Case {
    std::optional<int> floor;
    std::vector<std::string> keys;
  };
  const std::vector<std::string> base = {
      "submissionTime", "requestType",      "applicationState",   "currentSDKMode",
      "deviceInfo",     "appInfo",          "latitude",           "longitude",
      "altitude",       "verticalAccuracy", "horizontalAccuracy", "speed",
      "bearing"};
  auto withFloor = base;
  withFloor.push_back("floor");
  // An absent floor drops the key altogether, while -1 is a real floor and is sent.
  const Case cases[] = {{std::nullopt, base}, {2, withFloor}, {-1, withFloor}};

  for (const auto& c : cases) {
    Location fix{.coordinate = {50.5, 10.25},
                 .altitude = 120.5,
                 .horizontalAccuracy = 65,
                 .verticalAccuracy = -1,
                 .course = 271.5,
                 .speed = 1.25,
                 .floor = c.floor};
    // The clock has not been moved in this test, hence a submission time of exactly midnight.
    const json::Value body = PageRequest::make(PageRequestType::sync, fix, sources()).encode();

    std::vector<std::string> keys;
    for (const auto& item : body.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(body["submissionTime"], "2020-01-01T00:00:00.000Z");
    EXPECT_EQ(body["requestType"], "sync");
    EXPECT_EQ(body["applicationState"], "background");
    EXPECT_EQ(body["currentSDKMode"], "Native");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(body["deviceInfo"], (json::Value{{"id", "DEVICE"}}));
    EXPECT_EQ(body["appInfo"]["customEventMetaData"]["k"], "v");
    EXPECT_EQ(body["latitude"], 50.5);
    EXPECT_EQ(body["longitude"], 10.25);
    EXPECT_EQ(body["altitude"], 120.5);
    EXPECT_EQ(body["verticalAccuracy"], -1.0);
    EXPECT_EQ(body["horizontalAccuracy"], 65.0);
    EXPECT_EQ(body["speed"], 1.25);
    EXPECT_EQ(body["bearing"], 271.5);
    if (c.floor) {
      EXPECT_EQ(body["floor"], *c.floor);
    }
  }
}

// Covers the enum values that the fixture's sources do not use: `ql` goes out as "Normal",
// foreground as itself.
TEST_F(PaginationTest, TheFrameworksOwnEngineIsNormal) {
  PageRequest request;
  request.triggerEngine = TriggerEngine::ql;
  request.applicationState = SDKApplicationState::foreground;
  const auto body = request.encode();
  EXPECT_EQ(body["currentSDKMode"], "Normal");
  EXPECT_EQ(body["applicationState"], "foreground");
}

TEST_F(PaginationTest, AFailedFetchIsLoggedAndKeepsTheState) {
  holdPage(1000, 300);
  advance(100);  // 100 s of the 300 s interval have passed
  logs.clear();
  // Counted beforehand because holdPage has already raised three events; the failed fetch adds
  // two.
  const auto eventsBefore = eventTypes().size();

  pagination->setLocation(fixFromCentre(5000));
  settle();
  ASSERT_EQ(api->requests.size(), 2u);
  api->resolvers.back().reject(Error{"ZantheAPI", 500, "The server answered 500"});
  settle();

  EXPECT_THAT(logs.messages("Pagination"), ElementsAre("The server answered 500"));
  EXPECT_EQ(eventTypes().size(), eventsBefore + 2);  // requested and begin, no end
  EXPECT_EQ(pagination->currentPage().lastValue()->ruleDownloadInterval, 300);
  EXPECT_EQ(timers.nextFireIn(), 200.0);  // the rdi timer runs on

  advance(20);  // the attempt counts: 20 s later is suppressed
  pagination->setLocation(fixFromCentre(6000));
  settle();
  EXPECT_EQ(api->requests.size(), 2u);

  // 20 + 41 = 61 s since the failed attempt, so the window is open again. The fix at 500 m still
  // asks for nothing because it lies within the 800 m kept from the first page.
  advance(41);
  pagination->setLocation(fixFromCentre(500));  // the old area still holds
  settle();
  EXPECT_EQ(api->requests.size(), 2u);
}

TEST_F(PaginationTest, TheRuleDownloadTimerAsksEveryInterval) {
  holdPage(1000, 300);
  EXPECT_EQ(timers.nextFireIn(), 300.0);

  // The device has not moved, so the second request can come only from the timer. Its answer must
  // replace the running timer, not add one: a single timer is left, due in 120 s.
  advance(300);
  EXPECT_THAT(api->types(), ElementsAre(PageRequestType::paging, PageRequestType::rdi));
  api->resolvers.back().fulfill(circlePage(1000, 120));  // restarts with the new interval
  settle();
  EXPECT_EQ(timers.armedCount(), 1u);
  EXPECT_EQ(timers.nextFireIn(), 120.0);
}

TEST_F(PaginationTest, SwitchingOffStopsTheTimerAndOnAsksAgain) {
  holdPage(1000, 300);
  logs.clear();

  // Stopping takes the timer away at once, but the page and the fix are kept. Switching on again
  // after the window therefore asks with the device still at the centre, inside the area.
  pagination->setEnabled(false);
  settle();
  EXPECT_EQ(timers.armedCount(), 0u);
  EXPECT_THAT(logs.messages("Pagination"), ElementsAre("RDI Stopped: 2020-01-01 00:01:01 +0000"));

  advance(61);
  pagination->setEnabled(true);
  settle();
  EXPECT_EQ(api->requests.size(), 2u);
  EXPECT_TRUE(pagination->currentPage().lastValue());
}

TEST_F(PaginationTest, ABadRuleDownloadIntervalDrivesNoTimer) {
  // NaN fails every ordering comparison and infinity passes a plain "above 0" test, so both stand
  // beside zero and a negative value.
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), 0.0, -30.0};
  for (double interval : bad) {
    // Without an earlier schedule: the fallback interval.
    pagination = makePagination();
    holdPage(1000, interval);
    EXPECT_EQ(timers.armedCount(), 1u) << interval;
    EXPECT_EQ(timers.nextFireIn(), 60.0) << interval;

    // With a running schedule: it stays as it was.
    advance(120);  // the second fallback tick asks for a page (the first came exactly 60 s after)
    ASSERT_EQ(api->requests.size(), 2u) << interval;
    api->resolvers.back().fulfill(circlePage(1000, 300));
    settle();
    // 100 s into the 300 s schedule set by the good page. The bad interval that arrives next must
    // leave the remaining 200 s alone, neither restarting the timer nor falling back to 60 s.
    advance(100);
    pagination->setLocation(fixFromCentre(5000));
    settle();
    ASSERT_EQ(api->requests.size(), 3u) << interval;
    api->resolvers.back().fulfill(circlePage(2000, interval));
    settle();
    EXPECT_EQ(timers.armedCount(), 1u) << interval;
    EXPECT_EQ(timers.nextFireIn(), 200.0) << interval;
    // Dropped before the next round builds its paginator, so that the timer count there covers the
    // new one only.
    pagination.reset();
  }
}

TEST_F(PaginationTest, AnIntervalShorterThanTheSuppressionWindowIsRaisedToIt) {
  struct Case {
    double interval;
    double firesIn;
    bool warned;
  };
  // The limit is inclusive: 59.9 is raised to 60 with a warning, while 60.0 is taken as it is
  // without one.
  const Case cases[] = {
      {1e-6, 60.0, true},  {0.5, 60.0, true},   {59.9, 60.0, true},
      {60.0, 60.0, false}, {61.0, 61.0, false},
  };
  for (const auto& c : cases) {
    pagination = makePagination();
    logs.clear();
    holdPage(1000, c.interval);
    EXPECT_EQ(timers.armedCount(), 1u) << c.interval;
    EXPECT_EQ(timers.nextFireIn(), c.firesIn) << c.interval;
    const auto messages = logs.messages("Pagination");
    // Looks for the warning among all messages, since starting the timer logs a line of its own.
    const bool warned = std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
      return m.starts_with("Raising the page's rule download interval");
    });
    EXPECT_EQ(warned, c.warned) << c.interval;
    pagination.reset();
  }
}

TEST_F(PaginationTest, APageThatIsNoCircleLeavesAreaAndTimer) {
  holdPage(1000, 300);
  advance(61);
  pagination->setLocation(fixFromCentre(5000));
  settle();
  ASSERT_EQ(api->requests.size(), 2u);
  // A point has no radius to derive an area from. The page is still published and reported, but
  // its interval of 30 is not applied: 300 - 61 = 239 s remain on the old timer.
  api->resolvers.back().fulfill(Page{.zones = {},
                                     .geometry = Geometry(kCentre),
                                     .ruleDownloadInterval = 30,
                                     .creationDate = Date{}});
  settle();

  EXPECT_TRUE(pagination->currentPage().lastValue()->geometry.is<GeoPoint>());
  EXPECT_EQ(eventTypes().back(), "rulesDownloadEnd");
  EXPECT_EQ(timers.nextFireIn(), 239.0);
  advance(61);
  pagination->setLocation(fixFromCentre(700));  // the 800 m area still holds
  settle();
  EXPECT_EQ(api->requests.size(), 2u);
}

TEST_F(PaginationTest, ASyncPushThatTouchesTheAreaAsksForAPage) {
  // The effective area is 800 m around the centre; a push circle 1000 m east with radius 300
  // reaches into it, one 2000 m east does not.
  const GeoPoint near = kCentre.translate(1000, 90);
  const GeoPoint far = kCentre.translate(2000, 90);
  auto area = [](int index, const GeoPoint& c, std::string radius) {
    const std::string i = std::to_string(index);
    // fmt's "{}" writes the shortest text that reads back as the same double and ignores the
    // locale, so the parser gets the exact coordinate.
    return std::map<std::string, std::string>{{"meanLon" + i, fmt::format("{}", c.longitude())},
                                              {"meanLat" + i, fmt::format("{}", c.latitude())},
                                              {"radius" + i, std::move(radius)}};
  };
  auto merged = [](std::map<std::string, std::string> a,
                   const std::map<std::string, std::string>& b) {
    // insert keeps the entry of `a` where both maps hold a key; the indices merged below differ,
    // so nothing is lost.
    a.insert(b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* name;
    std::map<std::string, std::string> data;
    bool asks;
    std::size_t logLines;
  };
  // Near reaches in because 1000 - 300 = 700 is below 800; far stops at 1700. A missing key or a
  // radius not above 0 is silent, malformed or out-of-range values log one line each, and a bad
  // index 0 does not keep index 9 from being read.
  const Case cases[] = {
      {"index 3 touches", area(3, near, "300"), true, 0},
      {"far away", area(3, far, "300"), false, 0},
      {"radius zero", area(3, near, "0"), false, 0},
      {"negative radius", area(3, near, "-300"), false, 0},
      {"index 10 is ignored", area(10, near, "300"), false, 0},
      {"one bad index, another touches", merged(area(0, near, "3,5e2"), area(9, near, "300")), true,
       1},
      {"grouped digits", area(3, near, "1,000"), false, 1},
      {"blank around", area(3, near, " 300"), false, 1},
      {"not finite", area(3, near, "inf"), false, 1},
      {"NaN", area(3, near, "nan"), false, 1},
      {"overflow", area(3, near, "1e400"), false, 1},
      {"latitude out of range", area(3, GeoPoint(10, 95), "300"), false, 1},
      {"longitude out of range", area(3, GeoPoint(190, 50), "300"), false, 1},
      {"missing key",
       [&] {
         auto d = area(3, near, "300");
         d.erase("meanLat3");
         return d;
       }(),
       false, 0},
  };
  for (const auto& c : cases) {
    pagination = makePagination();
    holdPage(1000, 300);
    // Opens the window, so a case that expects no request cannot pass merely through suppression;
    // clearing the logs then removes the line about the started timer.
    advance(61);
    logs.clear();

    pagination->syncRequested(c.data);
    settle();
    EXPECT_EQ(api->requests.size(), c.asks ? 2u : 1u) << c.name;
    if (c.asks) {
      EXPECT_EQ(api->requests.back().requestType, PageRequestType::sync) << c.name;
    }
    EXPECT_EQ(logs.messages("Pagination").size(), c.logLines) << c.name;
    pagination.reset();
  }
}

TEST_F(PaginationTest, ASyncPushNeedsAnEnabledPaginatorWithAPage) {
  const GeoPoint c = kCentre;
  const std::map<std::string, std::string> data = {{"meanLon0", fmt::format("{}", c.longitude())},
                                                   {"meanLat0", fmt::format("{}", c.latitude())},
                                                   {"radius0", "100"}};
  pagination->setEnabled(true);
  // Switched on and past the window, so neither can explain the missing request.
  advance(61);
  pagination->syncRequested(data);  // no page, no fix
  settle();
  EXPECT_THAT(api->requests, IsEmpty());
}

}  // namespace
}  // namespace zanthe
