// Pagination: downloads the page of zones around the device. It asks for a page when switched on
// with a known fix, when a fix leaves the current page's effective area (its circle shrunk to
// 0.8 of the radius), every rule download interval of the page (at least 60 s), and when a sync
// push names an area that touches the effective area; never twice within 60 s, and not in the first
// 60 s.
//
//   auto pagination = Pagination::create(ZantheSDKConstants::defaultPageUrl(), environment);
//   pagination->setEnabled(true);  pagination->setLocation(fix);
//
// Every downloaded page is fired on `currentPage()`, which keeps the last one. A failed download
// is logged and changes nothing; nothing is retried.
//
// Threads: every member may be called from any thread. The state has one owner, the
// environment's serial queue: setters and push data are posted there, the getters read there
// (synchronously), and timer ticks and fetch answers hop onto it. It is a node of the location
// signal graph, named "pagination".
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/logging/Logger.hpp"
#include "core/scheduling/Scheduled.hpp"
#include "core/scheduling/TimerScheduler.hpp"
#include "geometry/GeoCircle.hpp"
#include "platform/Date.hpp"
#include "platform/Executor.hpp"
#include "platform/Location.hpp"
#include "platform/Signal.hpp"
#include "platform/Url.hpp"
#include "zones/Page.hpp"
#include "zones/pagination/PageFetcher.hpp"
#include "zones/pagination/PageRequest.hpp"
#include "zones/pagination/PushArea.hpp"

namespace zanthe {

// What a Pagination works with. `system()` gives the real ones except `api`, which the product
// API client provides.
struct PaginationEnvironment {
  std::shared_ptr<PageFetcher> api;
  // Owns the paginator's state. REQUIRES: serial.
  std::shared_ptr<Executor> queue;
  // REQUIRES: outlives the paginator.
  const Clock* clock = nullptr;
  // nullptr: Scheduler::current() at each timer made.
  std::shared_ptr<TimerScheduler> scheduler;
  PageRequestSources requestSources;

  // A serial queue of its own, the system clock and the system request sources; no api.
  static PaginationEnvironment system();
};

class Pagination : public std::enable_shared_from_this<Pagination> {
 public:
  static constexpr std::string_view kName = "pagination";
  static constexpr std::string_view kLogScope = "Pagination";
  static constexpr std::string_view kQueueLabel = "com.qlzanthe.QLZantheSDK.pagination";

  static constexpr double kPageRequestSuppressionInterval = 60.0;
  static constexpr double kPageRadiusBufferFactor = 0.2;
  // The rule download interval used when no page has given a usable one.
  static constexpr double kFallbackRuleDownloadInterval = 60.0;
  // The push keys and bounds, as PushArea.hpp reads them.
  static constexpr double kMaximumPushRadius = kMaximumPushAreaRadius;
  static constexpr std::string_view kPushNotificationMeanLonPrefix = kPushAreaMeanLonPrefix;
  static constexpr std::string_view kPushNotificationMeanLatPrefix = kPushAreaMeanLatPrefix;
  static constexpr std::string_view kPushNotificationRadiusPrefix = kPushAreaRadiusPrefix;
  static constexpr int kPushNotificationIndexMin = kPushAreaIndexMin;
  static constexpr int kPushNotificationIndexMax = kPushAreaIndexMax;

  static constexpr std::string_view kRulesDownloadRequestedEvent = "rulesDownloadRequested";
  static constexpr std::string_view kRulesDownloadBeginEvent = "rulesDownloadBegin";
  static constexpr std::string_view kRulesDownloadEndEvent = "rulesDownloadEnd";
  static constexpr std::string_view kCausePayloadKey = "cause";

  // Followed by the current date.
  static constexpr std::string_view kRdiStartedLine = "RDI timer Started: ";
  static constexpr std::string_view kRdiStoppedLine = "RDI Stopped: ";

  // Off, without a page; the first request can go out 60 s from now.
  // REQUIRES: environment.api, queue and clock are set.
  static std::shared_ptr<Pagination> create(Url pageUrl, PaginationEnvironment environment);
  // Posting to ZantheSDKConstants::defaultPageUrl().
  static std::shared_ptr<Pagination> create(PaginationEnvironment environment);

  Pagination(const Pagination&) = delete;
  Pagination& operator=(const Pagination&) = delete;

  const std::string& name() const { return name_; }
  const Url& pageUrl() const { return pageUrl_; }

  bool isEnabled() const;
  // Switching on with a known fix asks for a page; switching off with a known fix stops the rule
  // download timer. The page, its area and the fix stay.
  void setEnabled(bool enabled);

  std::optional<Location> location() const;
  // Keeps the fix; a fix outside the effective area (or with no page yet) asks for a page.
  void setLocation(std::optional<Location> location);

  // Sync push data: for each index 0 to 9, "meanLon<i>", "meanLat<i>" and "radius<i>" describe a
  // circle (degrees, metres; read in the POSIX number format). A circle that touches the
  // effective area asks for a page. Indices with a missing value or a radius not above 0 are
  // skipped; values that are no number, not finite or out of range are skipped with a log line.
  void syncRequested(std::map<std::string, std::string> notificationData);

  Signal<Page>& currentPage() { return currentPage_; }

  ~Pagination();

 private:
  Pagination(Url pageUrl, PaginationEnvironment environment);

  // All below run on queue_.
  void enableRule(bool enabled);
  void locationRule(const Location& location);
  void refreshPage(PageRequestType type, const Location& location);
  void didReceivePage(const Page& page);
  void scheduleRuleDownload();
  void unscheduleRuleDownload();
  void syncRule(const std::map<std::string, std::string>& data);
  std::optional<GeoCircle> pushArea(const std::map<std::string, std::string>& data, int index);

  std::shared_ptr<TimerScheduler> scheduler() const;
  void raise(std::string_view type, std::optional<std::string> cause = std::nullopt);

  const std::string name_{kName};
  const Url pageUrl_;
  const PaginationEnvironment environment_;
  const std::shared_ptr<Logger> logger_;
  Signal<Page> currentPage_{true};

  // Owned by environment_.queue.
  bool isEnabled_ = false;
  std::optional<Location> location_;
  Date pageLastRequested_;
  std::optional<GeoCircle> pageEffectiveArea_;
  std::shared_ptr<Scheduled> ruleDownloadIntervalTimer_;
  double ruleDownloadInterval_ = kFallbackRuleDownloadInterval;
};

}  // namespace zanthe
