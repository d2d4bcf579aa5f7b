#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/scheduling/DefaultScheduler.hpp"
#include "platform/GlobalQueue.hpp"
#include "platform/SerialQueue.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "zones/pagination/Pagination.hpp"

namespace zanthe {
namespace {

const GeoPoint kCentre(10.0, 50.0);

// Answers every request on a global-queue thread with a page around the asked fix. Each answer
// holds the fetcher, which it counts in after resolving.
class AnsweringFetcher final : public PageFetcher,
                               public std::enable_shared_from_this<AnsweringFetcher> {
 public:
  Promise<Page> fetchPage(const PageRequest& request, const Url&) override {
    {
      std::lock_guard lock(mutex_);
      times_.push_back(request.submissionTime);
    }
    auto [promise, resolver] = Promise<Page>::pending();
    const GeoPoint centre(request.location.coordinate.longitude,
                          request.location.coordinate.latitude);
    globalQueue()->async([self = shared_from_this(), resolver, centre] {
      resolver.fulfill(Page{.zones = {},
                            .geometry = Geometry(GeoCircle(centre, 1500)),
                            .ruleDownloadInterval = 90,
                            .creationDate = Date{}});
      self->answered_.fetch_add(1);
    });
    return promise;
  }

  std::vector<Date> times() const {
    std::lock_guard lock(mutex_);
    return times_;
  }
  std::size_t answered() const { return answered_.load(); }

 private:
  mutable std::mutex mutex_;  // guards times_
  std::vector<Date> times_;
  std::atomic<std::size_t> answered_{0};
};

// Fixes, push data, switching and timer ticks arrive on different threads while answers come on
// yet others: the 60 s rule still holds between any two requests.
TEST(PaginationConcurrencyTest, RequestsStayAMinuteApartWhateverThreadTriggersThem) {
  ManualTimerService timers;
  auto immediate = std::make_shared<ImmediateExecutor>();
  auto api = std::make_shared<AnsweringFetcher>();
  auto queue = SerialQueue::create("pagination-test");

  PaginationEnvironment environment;
  environment.api = api;
  environment.queue = queue;
  environment.clock = &timers.clock();
  environment.scheduler =
      std::make_shared<DefaultScheduler>(DispatchTimerContext{&timers, immediate, immediate});
  environment.requestSources = PageRequestSources::system();
  environment.requestSources.clock = &timers.clock();
  auto pagination = Pagination::create(environment);
  pagination->setEnabled(true);
  // A known fix before the storm, so the ticks below have something to download around however
  // the threads get scheduled.
  pagination->setLocation(
      Location{.coordinate = {kCentre.latitude(), kCentre.longitude()}, .horizontalAccuracy = 10});
  queue->sync([] {});

  // Bounded, so the other threads cannot flood the paginator's queue faster than it drains.
  constexpr int kIterations = 2000;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t));
      std::uniform_real_distribution<double> metres(0, 4000);
      std::uniform_real_distribution<double> bearing(0, 360);
      for (int i = 0; i < kIterations && !stop; ++i) {
        const GeoPoint p = kCentre.translate(metres(random), bearing(random));
        pagination->setLocation(
            Location{.coordinate = {p.latitude(), p.longitude()}, .horizontalAccuracy = 10});
        (void)pagination->location();
      }
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < kIterations && !stop; ++i) {
      pagination->syncRequested({{"meanLon0", fmt::format("{}", kCentre.longitude())},
                                 {"meanLat0", fmt::format("{}", kCentre.latitude())},
                                 {"radius0", "5000"}});
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kIterations && !stop; ++i) {
      pagination->setEnabled(i % 5 != 0);
      (void)pagination->isEnabled();
    }
  });

  for (int step = 0; step < 300; ++step) {
    timers.advance(7);
    // This thread's own fixes hop between two far-apart places, so requests are due whatever the
    // other threads manage to send; now and then the paginator's queue catches up.
    const GeoPoint p = step % 2 == 0 ? kCentre : kCentre.translate(20000, 90);
    pagination->setLocation(
        Location{.coordinate = {p.latitude(), p.longitude()}, .horizontalAccuracy = 10});
    if (step % 10 == 0) queue->sync([] {});
    std::this_thread::yield();
  }
  stop = true;
  for (auto& t : threads) t.join();

  // The timer service and the fetcher must outlive every block that can still reach them: first
  // the fixes the threads posted (the clock stands still from here, so none of the blocks after
  // them asks for a page), then every answer, then the answers' own blocks on the queue, which
  // arm the rule download timer.
  queue->sync([] {});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (api->answered() < api->times().size() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(api->answered(), api->times().size());
  queue->sync([] {});

  auto times = api->times();
  ASSERT_FALSE(times.empty());
  std::sort(times.begin(), times.end());
  for (std::size_t i = 1; i < times.size(); ++i) {
    EXPECT_GT(times[i].timeIntervalSince(times[i - 1]), 60.0) << "request " << i;
  }
  EXPECT_TRUE(pagination->currentPage().lastValue());
  pagination.reset();
  queue->sync([] {});
}

}  // namespace
}  // namespace zanthe
