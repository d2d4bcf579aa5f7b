/*
 * Checks that page requests carry the device and application records, and that the steps of a
 * rules download come out as telemetry events. The fixture supplies base request sources on a
 * manual clock, and telemetryPageRequestSources adds the records to them. The last test drives a
 * whole pagination by hand: time moves, a location arrives, the queue runs and the held page is
 * fulfilled. It works on the process-wide telemetry service, so TearDown has to leave that service
 * disabled, without an uploader and with nothing queued.
 */
#include "telemetry/PageRequestTelemetry.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/scheduling/DefaultScheduler.hpp"
#include "geometry/GeoCircle.hpp"
#include "network/ZantheAPI.hpp"
#include "telemetry/Telemetry.hpp"
#include "telemetry/tests/TelemetryFixtures.hpp"
#include "zones/pagination/Pagination.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;

// Keeps every request and answers only when the test settles it.
class HeldPageFetcher final : public PageFetcher {
 public:
  // Both vectors grow by one on each call, so resolvers[i] settles the promise that was handed out
  // for requests[i].
  Promise<Page> fetchPage(const PageRequest& request, const Url&) override {
    requests.push_back(request);
    auto [promise, resolver] = Promise<Page>::pending();
    resolvers.push_back(resolver);
    return promise;
  }

  std::vector<PageRequest> requests;
  std::vector<Resolver<Page>> resolvers;
};

class PageRequestTelemetryTest : public ::testing::Test {
 protected:
  PageRequestTelemetryTest() {
    // base keeps a pointer into timers, so timers is declared before base and outlives it.
    base.clock = &timers.clock();
    base.applicationState = [] { return SDKApplicationState::foreground; };
    base.triggerEngine = [] { return TriggerEngine::ql; };
    // Reads metaData through the fixture at call time, so a test can change the map after the
    // sources were built.
    base.customEventMetaData = [this] { return metaData; };
  }

  // Runs before the fixture's members are destroyed, so the shared fakes are still installed while
  // the service is reset.
  void TearDown() override {
    auto telemetry = Telemetry::shared();
    telemetry->setEnabled(false);
    telemetry->setUploader(nullptr);
    telemetry->clearAllData();
  }

  testing_support::SharedFakes fakes;
  ManualTimerService timers;
  PageRequestSources base;
  std::map<std::string, std::string> metaData;
};

TEST_F(PageRequestTelemetryTest, RequestsCarryTheDeviceAndApplicationRecords) {
  const auto sources = telemetryPageRequestSources(base);
  const Location fix{.coordinate = {50.0, 10.0}, .horizontalAccuracy = 10};
  auto request = PageRequest::make(PageRequestType::paging, fix, sources).encode();
  EXPECT_EQ(json::encodeText(request.at("deviceInfo")),
            R"({"deviceType":"Model9,1","os":"TestOS","osVersion":"17.2"})");
  EXPECT_EQ(json::encodeText(request.at("appInfo")),
            R"({"customerApplicationId":"com.example.host","appBuildVersion":"3.1",)"
            R"("sdkVersion":"2.0.1"})");

  // The sources built above are reused, so this shows that the values are read when a request is
  // made. It also shows two encodings: an empty metadata map is left out, as in the first request,
  // while a missing SDK version is written as an empty text.
  metaData = {{"campaign", "spring"}};
  fakes.context->setSdkVersion(std::nullopt);
  request = PageRequest::make(PageRequestType::rdi, fix, sources).encode();
  EXPECT_EQ(json::encodeText(request.at("appInfo")),
            R"({"customerApplicationId":"com.example.host","appBuildVersion":"3.1",)"
            R"("sdkVersion":"","customEventMetaData":{"campaign":"spring"}})");
}

TEST_F(PageRequestTelemetryTest, TheFrameworksPaginatorFetchesThroughTheProductApiWithTheRecords) {
  const auto environment = productPaginationEnvironment();
  EXPECT_EQ(environment.api, ZantheAPI::shared());
  const Location fix{.coordinate = {50.0, 10.0}, .horizontalAccuracy = 10};
  const auto request = PageRequest::make(PageRequestType::paging, fix, environment.requestSources);
  EXPECT_EQ(json::encodeText(request.encode().at("deviceInfo")),
            R"({"deviceType":"Model9,1","os":"TestOS","osVersion":"17.2"})");
}

TEST_F(PageRequestTelemetryTest, TheDownloadStepsReachTelemetryAsCatalogueEvents) {
  auto uploader = std::make_shared<FakeTelemetryUploader>();
  // Pagination is handed no telemetry object below, so its events have to arrive through the
  // shared service.
  auto telemetry = Telemetry::shared();
  telemetry->setUploader(uploader);
  telemetry->setEnabled(true);

  auto api = std::make_shared<HeldPageFetcher>();
  auto queue = std::make_shared<ManualExecutor>();
  auto immediate = std::make_shared<ImmediateExecutor>();
  PaginationEnvironment environment;
  environment.api = api;
  environment.queue = queue;
  environment.clock = &timers.clock();
  environment.scheduler =
      std::make_shared<DefaultScheduler>(DispatchTimerContext{&timers, immediate, immediate});
  environment.requestSources = telemetryPageRequestSources(base);
  auto pagination = Pagination::create(*Url::parse("https://zones.example/page"), environment);

  pagination->setEnabled(true);
  timers.advance(61);
  pagination->setLocation(Location{.coordinate = {50.0, 10.0}, .horizontalAccuracy = 10});
  queue->runAll();
  // The queue is manual, so the download is requested during runAll. The count has to hold before
  // resolvers[0] may be used.
  ASSERT_EQ(api->requests.size(), 1u);
  EXPECT_EQ(api->requests[0].deviceInfo.at("deviceType"), "Model9,1");
  api->resolvers[0].fulfill(Page{.zones = {},
                                 .geometry = Geometry(GeoCircle(GeoPoint(10.0, 50.0), 1000)),
                                 .ruleDownloadInterval = 300,
                                 .creationDate = Date{}});
  // A second run carries out the work that the fulfilled page put on the queue, before telemetry
  // is flushed.
  queue->runAll();

  telemetry->flushAllWaiting(30.0);
  ASSERT_TRUE(uploader->waitForEvents(3, 30.0));
  std::vector<std::string> types;
  for (const auto& event : uploader->events()) types.push_back(event.at("eventType"));
  EXPECT_THAT(types,
              ElementsAre("rulesDownloadRequested", "rulesDownloadBegin", "rulesDownloadEnd"));
  // Index 0 is the request event, as the order check above has established.
  EXPECT_EQ(json::encodeText(uploader->events()[0].at("payload")), R"({"cause":"paging"})");
}

}  // namespace
}  // namespace zanthe
