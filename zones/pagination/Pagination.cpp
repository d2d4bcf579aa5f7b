/*
 * Decides when to download a page of zones and keeps the schedule for the next download. Switching
 * on, a new fix, a timer tick and push data each run a rule on the environment's serial queue, and
 * the rules meet in refreshPage, which applies the enabled check and the suppression window. An
 * answer returns to the same queue, where it publishes the page, replaces the effective area and
 * restarts the timer. That queue is what guards the mutable state, so the private rules must not
 * be called from elsewhere.
 */
#include "zones/pagination/Pagination.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <exception>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "core/context/ZantheSDKConstants.hpp"
#include "core/event_bus/Event.hpp"
#include "core/event_bus/EventBus.hpp"
#include "core/logging/LogFactory.hpp"
#include "core/scheduling/Scheduler.hpp"
#include "platform/Error.hpp"
#include "platform/SerialQueue.hpp"
#include "zones/pagination/PushArea.hpp"

namespace zanthe {
namespace {

// The date as "yyyy-MM-dd HH:mm:ss +0000", the platform's default text of a date.
std::string dateDescription(Date date) {
  // Rounds down rather than toward zero, so a time before 1970 stays in its own second: -0.5
  // becomes -1, where a plain cast would give 0.
  const std::time_t seconds = static_cast<std::time_t>(std::floor(date.unixTime()));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
  return std::string(text, length);
}

}  // namespace

PaginationEnvironment PaginationEnvironment::system() {
  PaginationEnvironment environment;
  environment.queue = SerialQueue::create(std::string(Pagination::kQueueLabel));
  environment.clock = &Clock::system();
  environment.requestSources = PageRequestSources::system();
  return environment;
}

// Shared ownership is needed because the queued work takes weak_from_this; the private constructor
// keeps std::make_shared from being used.
std::shared_ptr<Pagination> Pagination::create(Url pageUrl, PaginationEnvironment environment) {
  return std::shared_ptr<Pagination>(new Pagination(std::move(pageUrl), std::move(environment)));
}

std::shared_ptr<Pagination> Pagination::create(PaginationEnvironment environment) {
  return create(ZantheSDKConstants::defaultPageUrl(), std::move(environment));
}

// Counting the construction time as the last request is what holds back downloads during the first
// suppression window.
Pagination::Pagination(Url pageUrl, PaginationEnvironment environment)
    : pageUrl_(std::move(pageUrl)),
      environment_(std::move(environment)),
      logger_(LogFactory::create(std::string(kLogScope))),
      pageLastRequested_(environment_.clock->now()) {}

Pagination::~Pagination() = default;

bool Pagination::isEnabled() const {
  bool enabled = false;
  // Capturing the local by reference is valid only because sync returns after the block has run.
  environment_.queue->sync([&] { enabled = isEnabled_; });
  return enabled;
}

void Pagination::setEnabled(bool enabled) {
  // The weak pointer lets the paginator be destroyed while work is still queued; such work then
  // does nothing.
  environment_.queue->async([weak = weak_from_this(), enabled] {
    if (auto self = weak.lock()) self->enableRule(enabled);
  });
}

std::optional<Location> Pagination::location() const {
  std::optional<Location> location;
  environment_.queue->sync([&] { location = location_; });
  return location;
}

void Pagination::setLocation(std::optional<Location> location) {
  environment_.queue->async([weak = weak_from_this(), location = std::move(location)] {
    auto self = weak.lock();
    if (!self) return;
    // Stored even when absent. Clearing the fix asks for nothing, and later timer ticks and pushes
    // find no fix and do nothing.
    self->location_ = location;
    if (location) self->locationRule(*location);
  });
}

void Pagination::syncRequested(std::map<std::string, std::string> notificationData) {
  environment_.queue->async([weak = weak_from_this(), data = std::move(notificationData)] {
    if (auto self = weak.lock()) self->syncRule(data);
  });
}

// Repeating the current setting has no effect, so switching on twice does not ask twice. When
// switched on without a fix, the request is left to locationRule once one arrives.
void Pagination::enableRule(bool enabled) {
  if (enabled == isEnabled_) return;
  isEnabled_ = enabled;
  if (!location_) return;
  if (enabled) {
    refreshPage(PageRequestType::paging, *location_);
  } else {
    unscheduleRuleDownload();
  }
}

void Pagination::locationRule(const Location& location) {
  // The point takes longitude first, then latitude.
  const GeoPoint point(location.coordinate.longitude, location.coordinate.latitude);
  if (!pageEffectiveArea_ || !pageEffectiveArea_->intersects(point)) {
    refreshPage(PageRequestType::paging, location);
  }
}

// The single gate for downloads. The gap must exceed the window: after a request at 100 s, one at
// 160 s is refused and one at 161 s passes. A refused request is dropped, not queued. The time is
// recorded before the fetch, so a download that fails still uses up the window.
void Pagination::refreshPage(PageRequestType type, const Location& location) {
  if (!isEnabled_) return;
  const Date now = environment_.clock->now();
  if (!(now.timeIntervalSince(pageLastRequested_) > kPageRequestSuppressionInterval)) return;

  const PageRequest request = PageRequest::make(type, location, environment_.requestSources);
  // The request's own time, read after `now`, is what the next request is measured against, so
  // the submission times that reach the backend are always more than the interval apart.
  pageLastRequested_ = std::max(now, request.submissionTime);
  const auto& sources = environment_.requestSources;
  if (sources.rulesDownloadRequested) {
    sources.rulesDownloadRequested(toString(type));
  } else {
    raise(kRulesDownloadRequestedEvent, std::string(toString(type)));
  }
  if (sources.rulesDownloadBegin) {
    sources.rulesDownloadBegin();
  } else {
    raise(kRulesDownloadBeginEvent);
  }

  // Turns an exception thrown by the call itself into a rejected promise, so both kinds of failure
  // end in the one handler below.
  Promise<Page> page = [&] {
    try {
      return environment_.api->fetchPage(request, pageUrl_);
    } catch (...) {
      return Promise<Page>::rejected(std::current_exception());
    }
  }();
  // Settling on the environment's queue lets the handler change the state without a lock.
  page.whenSettled(
      [weak = weak_from_this()](const Promise<Page>::Result& result) {
        auto self = weak.lock();
        if (!self) return;
        if (result) {
          self->didReceivePage(*result);
        } else {
          self->logger_->info(Error::from(result.error()).localizedDescription);
        }
      },
      environment_.queue);
}

void Pagination::didReceivePage(const Page& page) {
  // Fired before anything else because scheduleRuleDownload starts no timer until the signal has a
  // last value.
  currentPage_.fire(page);
  if (environment_.requestSources.rulesDownloadEnd) {
    environment_.requestSources.rulesDownloadEnd();
  } else {
    raise(kRulesDownloadEndEvent);
  }

  const auto* circle = page.geometry.getIf<GeoCircle>();
  // A page whose geometry is not a circle is still published, but the previous effective area and
  // timer stay as they were.
  if (!circle) return;
  // A page of radius 1000 m gets an effective area of 800 m, so a new page is asked for before the
  // device reaches the edge of the downloaded one.
  pageEffectiveArea_ =
      GeoCircle(circle->centre(), circle->radius() * (1.0 - kPageRadiusBufferFactor));

  const double interval = page.ruleDownloadInterval;
  if (std::isfinite(interval) && interval > 0) {
    // A shorter tick could never download (the suppression window refuses it) and only spins.
    if (interval < kPageRequestSuppressionInterval) {
      logger_->warn(fmt::format("Raising the page's rule download interval {} s to {} s", interval,
                                kPageRequestSuppressionInterval));
    }
    // A page asking for 30 s gets 60 s; one asking for 300 s keeps 300 s.
    ruleDownloadInterval_ = std::max(interval, kPageRequestSuppressionInterval);
    // The old timer must go first, since scheduling returns early while one exists. Each usable
    // interval therefore starts counting anew from this page.
    unscheduleRuleDownload();
    scheduleRuleDownload();
    return;
  }
  // A bad interval must not drive a timer: the running schedule stays, or the fallback starts.
  logger_->warn(fmt::format("Ignoring the page's rule download interval {}; downloading every {} s",
                            interval, ruleDownloadInterval_));
  scheduleRuleDownload();
}

void Pagination::scheduleRuleDownload() {
  if (ruleDownloadIntervalTimer_) return;
  if (!currentPage_.lastValue()) return;
  ruleDownloadIntervalTimer_ =
      scheduler()->scheduledTimer(ruleDownloadInterval_, true, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        // The tick may arrive on another thread, so it only posts to the queue, where the fix can
        // be read. The pointer is weakened again so that the queued block does not prolong the
        // paginator's life.
        self->environment_.queue->async([weak = std::weak_ptr<Pagination>(self)] {
          auto self = weak.lock();
          if (self && self->location_) self->refreshPage(PageRequestType::rdi, *self->location_);
        });
      });
  logger_->info(std::string(kRdiStartedLine) + dateDescription(environment_.clock->now()));
}

void Pagination::unscheduleRuleDownload() {
  if (!ruleDownloadIntervalTimer_) return;
  // An empty handle is also what allows scheduleRuleDownload to start a new timer.
  ruleDownloadIntervalTimer_.reset();
  logger_->info(std::string(kRdiStoppedLine) + dateDescription(environment_.clock->now()));
}

// Without an effective area there is nothing to compare a push with, so it is ignored until a
// circular page has arrived.
void Pagination::syncRule(const std::map<std::string, std::string>& data) {
  if (!isEnabled_ || !pageEffectiveArea_ || !location_) return;
  bool touches = false;
  // Goes on after a match so that bad values at later indices are still logged; however many areas
  // touch, one request is made.
  for (int index = kPushNotificationIndexMin; index <= kPushNotificationIndexMax; ++index) {
    const auto area = pushArea(data, index);
    if (area && area->intersects(*pageEffectiveArea_)) touches = true;
  }
  if (touches) refreshPage(PageRequestType::sync, *location_);
}

std::optional<GeoCircle> Pagination::pushArea(const std::map<std::string, std::string>& data,
                                              int index) {
  return readPushArea(data, index, [this](const std::string& warning) { logger_->warn(warning); });
}

std::shared_ptr<TimerScheduler> Pagination::scheduler() const {
  // Looked up at each call when none was supplied, so successive timers may come from different
  // schedulers.
  return environment_.scheduler ? environment_.scheduler : Scheduler::current();
}

// Without a cause the event carries no payload at all, rather than an empty one. The environment's
// clock stamps it, so a replaced clock governs event times too.
void Pagination::raise(std::string_view type, std::optional<std::string> cause) {
  std::optional<CustomPayload> payload;
  if (cause) payload = CustomPayload{{{std::string(kCausePayloadKey), PayloadValue{*cause}}}};
  EventBus::shared()->event(Event(std::string(type), std::move(payload), Event::Priority::normal,
                                  environment_.clock->now()));
}

}  // namespace zanthe
