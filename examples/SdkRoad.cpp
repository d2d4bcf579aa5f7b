#include "examples/SdkRoad.hpp"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/context/EndpointUrl.hpp"
#include "core/context/GlobalConfigUrl.hpp"
#include "examples/BundledRuleSet.hpp"
#include "examples/TextFile.hpp"
#include "examples/TrackReader.hpp"
#include "legacy/engine/QLAndroidLogFileLocationSensor.hpp"
#include "legacy/engine/QLZantheSDK.hpp"
#include "legacy/infrastructure/logging/QLAppendLogToFile.hpp"
#include "legacy/rules/provider/QLNotationRuleSetSerializer.hpp"
#include "legacy/rules/schedule/QLTaskSchedule.hpp"
#include "nlohmann/json.hpp"
#include "platform/CachesDirectory.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/SdkBackend.hpp"
#include "testing/SdkQueueSettling.hpp"
#include "testing/TemporaryDirectory.hpp"
#include "zones/Page.hpp"

namespace zanthe {

const char* const kExampleApiKey = "example-host-key";

const char* const kHelpText =
    R"(usage: zanthe_example_host [--backend URL] [--api-key KEY] [--playback LOG.jsonl [--start TIME]]
                           [--checkout-distance METRES] [--authorization STATUS]
                           [--quiet-zone NAME ...] [--record FILE]
       zanthe_example_host ZONE_PAGE.json TRACK.csv
       zanthe_example_host --help

Without files: the SDK's whole road through its public API. A backend starts in-process on
127.0.0.1 (an ephemeral port) and serves, for a test API key, the global configuration record,
authentication, the rule set made from the bundled zones (a rule per fence, with the zone's
time-of-day windows and its message and URL actions) with a device configuration (the SDK's own
trigger engine, telemetry on and uploading to this backend, the session log off), the zone page,
the event API and telemetry. The location manager is created over a location simulator,
authenticates, and the bundled track is replayed under a manual clock, so half an hour of track
takes moments. The output:

  Warning: ...                       what reading the zone page left out or cannot use (a
                                     geofeature of impossible geometry, a condition text that
                                     does not read)
  Backend: ...                       where the global configuration record lies (and, for
                                     the in-process backend, the application id it gives)
  Rule set: ...                      the rules served, the fences and zones they come from (as
                                     the Zones line counts them), the page's own counts, and the
                                     fixes to replay
  {"CFBundle...":...}                the SDK's own print of its bundle information, when it starts
  Saving installRef was succssful    the SDK's own print when it first stores the installation
                                     reference (README.md lists what the SDK prints)
  Authentication: A -> B             each change of the authentication state
  Session: ...                       what the session delegate hears (success, denial, failure)
  Zones: N zones ...                 the zones of each rule set the SDK received, and their
                                     fences and beacons, counted as the Rule set line counts them
  HH:MM:SS  check-in  FENCE ...      a check-in the delegate heard: fence (the page's fence id
                                     and the rule set's name; with --backend the rule set's name
                                     and its id), zone, time of the fix, whether a check-out will
                                     follow
  HH:MM:SS  check-out FENCE ...      a check-out: fence, zone, time and dwell in whole minutes
  HH:MM:SS  notification shown ...   what a zone's message action showed the user (an alert
                                     "TITLE": MESSAGE, as the application is on screen)
  HH:MM:SS  URL opened ...           a URL a zone's URL action opened
            backend received ...     a trigger-event notification as it reached the event API
  Progress: P% ...                   every tenth of a long replay: 1000 fixes or more, or fixes
                                     spanning two hours or more
  Summary                            the counts (check-ins, check-outs, notifications shown, URLs
                                     opened), each fence checked into, whether the backend
                                     received each notification exactly once, and how many
                                     telemetry envelopes it received

--backend URL   the global configuration address of another backend instead of the in-process
                one; it receives the API key, so it must be https (plain http only for a loopback
                host). The backend's own record is not visible from here.
--api-key KEY   the API key to authenticate with (default: the in-process backend's test key)
--playback LOG  a recorded location log in JSON Lines (one {"msOffset": ms, "type": "location",
                "latitude", "longitude", "accuracy", ...} per line) played back instead of the
                track, under the same manual clock: examples/data/day.jsonl is a whole day
--start TIME    when the log's offset 0 is, in UTC (default 2026-06-01T00:00:00Z)
--checkout-distance METRES
                how far from a fence the device must be for its check-out, as the in-process
                backend's device configuration asks (default: the SDK's, 50 m)
--authorization STATUS
                the location permission the simulator reports: authorizedAlways (the default),
                authorizedWhenInUse, denied, restricted or notDetermined
--quiet-zone NAME
                the in-process backend's rule set does not tell the host of the check-ins and
                check-outs of the zone NAME (its check-in/out action's notifyApplication off);
                their events still go to the event API; may be given more than once
--record FILE   at the end, write every request the in-process backend received, in order, to
                FILE, one JSON object a line: {"method", "path", "headers": [[NAME, VALUE], ...],
                "body"}; the API key stands as "<api-key>" wherever it was sent

With two files: the geometry replay of a recorded track against a zone page, fix by fix (which
enabled fences the device hits, which low-accuracy fences enclose the fix, the closest fence), for
zone authors checking fence geometry; see README.md.

Exit codes: 0 after a run, 1 on a file that does not read or an SDK that does not authenticate,
2 on bad usage or a refused --backend URL.
)";

namespace {

constexpr const char* kProgram = "zanthe_example_host";
// Tracks of at least this many fixes, or spanning at least this long, print their progress.
constexpr std::size_t kProgressFixes = 1000;
constexpr double kProgressSeconds = 2 * 3600;
constexpr int kMaxStepsWithoutTime = 10000;
// Rounds without a new delegate call, and the pause of each, before the replay is taken as done.
constexpr int kQuietRounds = 3;
constexpr double kQuietRoundSeconds = 0.05;
// Real seconds without a new notification at the backend before a replay with quiet zones is
// taken as delivered.
constexpr double kQuietBackendSeconds = 1.0;
// Real seconds to wait, once authenticated, for the zones of the first rule set.
constexpr double kZoneWaitSeconds = 5;

// Output written at once when its statement ends: the SDK prints lines of its own on stdout from
// its threads, and a line written piece by piece could be split by one of them.
class Line {
 public:
  Line() = default;
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  ~Line() { std::cout << text_.str(); }

  template <typename Part>
  Line& operator<<(const Part& part) {
    text_ << part;
    return *this;
  }

 private:
  std::ostringstream text_;
};

std::string clockTime(Date date) {
  const std::string text = date.utcText();
  return text.size() >= 19 ? text.substr(11, 8) : text;
}

std::string stateText(std::int64_t state) {
  switch (state) {
    case 0:
      return "not authenticated";
    case 1:
      return "authenticating";
    case 2:
      return "authenticated";
    default:
      return "state " + std::to_string(state);
  }
}

// What the host's delegate heard, printed as it arrives. Called on the main queue only, which
// this program pumps on its one thread; `mutex_` still guards the record for the observers that
// post to it.
class HostDelegate final : public QLPLocationDelegate, public QLPSessionDelegate {
 public:
  explicit HostDelegate(const BundledRuleSet* bundled) : bundled_(bundled) {}

  struct Visit {
    std::string fence;
    std::string zone;
    Date at;
  };

  // Only the location forms: the coordinate forms are left to the framework's choice.
  bool respondsTo(Method method) const override {
    return method != Method::didCheckIntoFenceAtCoordinate &&
           method != Method::didCheckIntoBeaconOnDate;
  }

  void didCheckIntoFence(const QLRuleFence& fence, const QLZoneInfo& zone, const Location& location,
                         bool willCheckOut, const CustomData& customData) override {
    const std::string id = fenceText(fence);
    Line() << clockTime(location.timestamp) << "  check-in   " << id << " (" << fenceNote(fence)
           << "), zone " << zone.name << (willCheckOut ? ", will check out" : "")
           << customDataText(customData) << "\n";
    std::lock_guard lock(mutex_);
    checkIns_.push_back({id, zone.name, location.timestamp});
  }
  void didCheckIntoBeacon(const QLBeacon& beacon, const QLZoneInfo& zone, const Location& location,
                          QLProximity proximity, bool willCheckOut, const CustomData&) override {
    Line() << clockTime(location.timestamp) << "  check-in   beacon " << beacon.ID().value_or("?")
           << ", zone " << zone.name << ", proximity " << proximity
           << (willCheckOut ? ", will check out" : "") << "\n";
    std::lock_guard lock(mutex_);
    checkIns_.push_back({beacon.ID().value_or("?"), zone.name, location.timestamp});
  }
  void didCheckOutFromFence(const QLRuleFence& fence, const QLZoneInfo& zone, Date date,
                            std::int64_t durationMinutes, const CustomData&) override {
    const std::string id = fenceText(fence);
    Line() << clockTime(date) << "  check-out  " << id << " (" << fenceNote(fence) << "), zone "
           << zone.name << ", dwell " << durationMinutes << " min\n";
    std::lock_guard lock(mutex_);
    checkOuts_.push_back({id, zone.name, date});
  }
  void didCheckOutFromBeacon(const QLBeacon& beacon, const QLZoneInfo& zone, QLProximity, Date date,
                             std::int64_t durationMinutes, const CustomData&) override {
    Line() << clockTime(date) << "  check-out  beacon " << beacon.ID().value_or("?") << ", zone "
           << zone.name << ", dwell " << durationMinutes << " min\n";
    std::lock_guard lock(mutex_);
    checkOuts_.push_back({beacon.ID().value_or("?"), zone.name, date});
  }
  void didUpdateZoneInfo(const std::set<QLZoneInfo>& zoneInfos) override {
    std::size_t fences = 0;
    std::size_t beacons = 0;
    for (const auto& zone : zoneInfos) {
      fences += zone.fences.size();
      beacons += zone.beacons.size();
    }
    Line() << "Zones: " << zoneInfos.size() << " zones in the rule set (" << fences << " fences, "
           << beacons << " beacons)\n";
    std::lock_guard lock(mutex_);
    zoneCount_ = zoneInfos.size();
  }
  void didStartRequiringUserInterventionForLocationServicesAuthorizationStatus(
      AuthorizationStatus) override {
    Line() << "User intervention: location services needed\n";
  }
  void didStopRequiringUserInterventionForLocationServicesAuthorizationStatus(
      AuthorizationStatus) override {
    Line() << "User intervention: location services fine again\n";
  }

  void authenticationWasSuccessful() override { Line() << "Session: authenticated\n"; }
  void authenticationWasDeniedWithReason(const std::string& reason) override {
    Line() << "Session: authentication denied: " << reason << "\n";
    fail();
  }
  void authenticationFailedWithError(const Error& error) override {
    Line() << "Session: authentication failed: " << error.localizedDescription << "\n";
    fail();
  }
  void didEndSession() override { Line() << "Session: ended\n"; }
  void didEndSessionWithError(const Error& error) override {
    Line() << "Session: ended with an error: " << error.localizedDescription << "\n";
  }

  bool failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
  }
  // Of the last rule set.
  std::size_t zoneCount() const {
    std::lock_guard lock(mutex_);
    return zoneCount_;
  }
  std::vector<Visit> checkIns() const {
    std::lock_guard lock(mutex_);
    return checkIns_;
  }
  std::vector<Visit> checkOuts() const {
    std::lock_guard lock(mutex_);
    return checkOuts_;
  }

 private:
  // The page's fence id for the bundled rule set; another backend's fences by the name its rule
  // set gives them, else by their id.
  std::string fenceText(const QLRuleFence& fence) const {
    const std::string id = fence.ID().value_or("?");
    if (bundled_ != nullptr) return bundled_->geoFeatureIdOf(id);
    return fence.name().empty() ? id : fence.name();
  }
  // What goes in brackets after fenceText: the name beside the page's id, the id beside a name.
  std::string fenceNote(const QLRuleFence& fence) const {
    return bundled_ != nullptr || fence.name().empty() ? fence.name() : fence.ID().value_or("?");
  }
  static std::string customDataText(const CustomData& data) {
    std::string text;
    for (const auto& [key, value] : data) {
      text += (text.empty() ? ", custom data " : ", ") + key + "=" + value;
    }
    return text;
  }
  void fail() {
    std::lock_guard lock(mutex_);
    failed_ = true;
  }

  const BundledRuleSet* bundled_;
  mutable std::mutex mutex_;  // guards the members below
  bool failed_ = false;
  std::size_t zoneCount_ = 0;
  std::vector<Visit> checkIns_;
  std::vector<Visit> checkOuts_;
};

// What the SDK shows the user and the URLs it opens, printed as they come: the application counts
// as on screen throughout, so messages are alerts and URLs open at once. The example application
// opens web pages and its own "zanthe-example" links. Called on the main queue; `mutex_` guards
// the counts for the summary.
class HostNotices final : public UserNotices, public UrlOpener {
 public:
  explicit HostNotices(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

  ApplicationState applicationState() const override { return ApplicationState::active; }
  AlertOutcome presentAlert(const std::string& title, const std::string& message) override {
    Line() << now() << "  notification shown  alert \"" << title << "\": " << message << "\n";
    std::lock_guard lock(mutex_);
    ++shown_;
    return AlertOutcome::shown;
  }
  void presentLocalNotification(const LocalNotification& notification) override {
    Line() << now() << "  notification shown  local notification \"" << notification.body << "\""
           << (notification.url ? " with a link" : "") << "\n";
    std::lock_guard lock(mutex_);
    ++shown_;
  }

  bool canOpenURL(const Url& url) const override { return opener_.canOpenURL(url); }
  void openURL(const Url& url) override {
    Line() << now() << "  URL opened          " << url.toString() << "\n";
    std::lock_guard lock(mutex_);
    ++opened_;
  }

  std::size_t shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::size_t opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }

 private:
  std::string now() const { return clockTime(clock_->now()); }

  const std::shared_ptr<const Clock> clock_;
  // Decides which schemes open; the opening itself is the line above.
  const HostUrlOpener opener_{{"https", "http", "zanthe-example"}, [](const Url&) {}};
  mutable std::mutex mutex_;  // guards the counts
  std::size_t shown_ = 0;
  std::size_t opened_ = 0;
};

// Prints each notification the backend received, at its first arrival. Each event API request is
// read once: a long replay costs the same at every step.
class ReceivedPrinter {
 public:
  ReceivedPrinter(const SdkBackend& rig, const BundledRuleSet& bundled)
      : rig_(rig), bundled_(bundled) {}

  // Prints what arrived since the last call; the number printed so far.
  std::size_t print() {
    for (const auto& request : rig_.eventRequests(requestsRead_)) {
      ++requestsRead_;
      const auto n = SdkBackend::notificationIn(request);
      if (!n || !seen_.insert({n->triggerChainId, n->notificationType}).second) continue;
      std::string fences;
      std::set<std::string> fenceIds;
      for (const auto& id : n->fenceIds) {
        if (!fenceIds.insert(id).second) continue;  // an exit carries its entry's event too
        fences += (fences.empty() ? "" : ", ") + bundled_.geoFeatureIdOf(id);
      }
      Line() << "          backend received " << n->notificationType << " of "
             << (n->zoneName.empty() ? n->zoneId : n->zoneName)
             << (fences.empty() ? "" : ", fence " + fences) << "\n";
    }
    return seen_.size();
  }

 private:
  const SdkBackend& rig_;
  const BundledRuleSet& bundled_;
  std::size_t requestsRead_ = 0;
  // Chain id and type of each notification printed.
  std::set<std::pair<std::string, std::string>> seen_;
};

bool writeRecord(const SdkBackend& rig, const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  for (const auto& request : rig.http().received()) {
    nlohmann::ordered_json line;
    line["method"] = request.method;
    line["path"] = GlobalConfigUrl::redacted(request.path, rig.apiKey());
    auto headers = nlohmann::ordered_json::array();
    for (const auto& [name, value] : request.headers) {
      headers.push_back({name, GlobalConfigUrl::redacted(value, rig.apiKey())});
    }
    line["headers"] = std::move(headers);
    line["body"] = GlobalConfigUrl::redacted(request.body, rig.apiKey());
    out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
  }
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace

std::optional<std::string> refusedBackendUrl(const std::string& url) {
  const auto checked = validatedEndpointUrl(url);
  if (checked) return std::nullopt;
  return checked.error().message;
}

int runSdkRoad(const SdkRoadOptions& options) {
  // The SDK keeps its store, rules, secrets, zone states and logs in a private folder of this run
  // only, never the user's own folders.
  TemporaryDirectory data;
  CachesDirectory::setOverride(data.path() / "caches");
  QLDocumentsDirectory::setOverride(data.path() / "Documents");
  // The SDK's file log goes to the temporary folder: this run's own, set before any thread starts.
  const auto scratch = data.path() / "tmp";
  std::error_code made;
  std::filesystem::create_directories(scratch, made);
  if (!made) ::setenv("TMPDIR", scratch.c_str(), 1);

  std::string pageText;
  std::string trackText;
  std::string error;
  std::vector<std::string> warnings;
  const auto page = readPageFile(options.pagePath, pageText, error, &warnings);
  if (!page || !readTextFile(options.trackPath, trackText, error)) {
    std::cerr << kProgram << ": " << error << "\n";
    return 1;
  }
  for (const auto& warning : warnings) Line() << "Warning: " << warning << "\n";
  // The fixes and when each plays.
  std::vector<Location> fixes;
  std::vector<QLAndroidLocationSensorLogEntry> logEntries;
  Date start;
  if (options.playbackPath) {
    std::string logText;
    if (!readTextFile(*options.playbackPath, logText, error)) {
      std::cerr << kProgram << ": " << error << "\n";
      return 1;
    }
    auto entries = QLAndroidLocationSensorLogEntry::parseLogFile(logText);
    if (!entries || entries->empty()) {
      std::cerr << kProgram << ": " << *options.playbackPath << " is not a valid location log: "
                << (entries ? std::string("no location entries")
                            : entries.error().localizedDescription)
                << "\n";
      return 1;
    }
    logEntries = std::move(*entries);
    start = options.playbackStart;
    for (const auto& entry : logEntries) {
      Location fix = entry.location;
      fix.timestamp = start.adding(static_cast<double>(entry.msOffset) / 1000.0);
      fixes.push_back(fix);
    }
  } else {
    auto track = readTrack(trackText);
    if (!track) {
      std::cerr << kProgram << ": " << options.trackPath
                << " is not a valid track: " << track.error() << "\n";
      return 1;
    }
    fixes = std::move(*track);
    start = fixes.front().timestamp;
  }
  const Date end = fixes.back().timestamp;

  // The rule set holds the fences the zone manager enables, as the geometry replay counts them.
  const auto served = BundledRuleSet::fromPageAsServed(*page, options.quietZones);
  if (!served) {
    std::cerr << kProgram << ": " << served.error() << "\n";
    return 1;
  }
  const BundledRuleSet& bundled = *served;

  constexpr const char* kApplicationId = "example-host";
  std::unique_ptr<SdkBackend> rig;
  std::string globalUrl;
  if (options.backendUrl) {
    globalUrl = *options.backendUrl;
    Line() << "Backend: " << globalUrl << " (the global configuration address given)\n";
  } else {
    const auto notation = QLNotationRuleSetSerializer().encode(*bundled.ruleSet);
    if (!notation) {
      std::cerr << kProgram
                << ": the rule set does not write: " << notation.error().localizedDescription
                << "\n";
      return 1;
    }
    rig = SdkBackend::start({.apiKey = options.apiKey,
                             .applicationId = kApplicationId,
                             .checkoutDistance = options.checkoutDistance});
    if (!rig) {
      std::cerr << kProgram << ": the in-process backend cannot listen on 127.0.0.1\n";
      return 1;
    }
    rig->servePage(pageText);
    rig->serveRuleSetNotation(*notation);
    globalUrl = rig->globalUrl();
    Line() << "Backend: in-process (application " << kApplicationId << "), global configuration at "
           << globalUrl << "\n";
  }
  // Counted as the zones line counts the rule set: the zones its fences come from. The rest of
  // the page (fences the zone manager does not enable, beacons) is counted apart.
  std::set<std::string> ruleSetFenceIds;
  for (const auto& [ruleSetId, geoFeatureId] : bundled.geoFeatureIds) {
    ruleSetFenceIds.insert(geoFeatureId);
  }
  std::size_t ruleSetZones = 0;
  std::size_t pageFences = 0;
  std::size_t pageBeacons = 0;
  for (const auto& zone : page->zones) {
    bool inRuleSet = false;
    for (const auto& feature : zone.geofeatures) {
      if (feature.fence() != nullptr) ++pageFences;
      if (feature.beacon() != nullptr) ++pageBeacons;
      inRuleSet = inRuleSet || ruleSetFenceIds.contains(feature.geoFeatureId());
    }
    if (inRuleSet) ++ruleSetZones;
  }
  Line() << "Rule set: " << bundled.ruleSet->ruleCount() << " rules over "
         << bundled.geoFeatureIds.size() << " fences of " << ruleSetZones
         << " zones (the page: " << page->zones.size() << " zones, " << pageFences << " fences, "
         << pageBeacons << " beacons; fences it does not enable and beacons are "
         << "left out); " << (options.playbackPath ? "location log" : "track") << " of "
         << fixes.size() << " fixes from " << fixes.front().timestamp.utcText() << " to "
         << end.utcText() << "\n";

  // Time is the track's: the clock starts at its first fix and moves only as it is replayed.
  auto clock = std::make_shared<ManualClock>(start);
  auto timers = std::make_shared<ManualTimerService>(*clock);
  auto main = MainQueue::shared();
  auto simulator = LocationSimulator::create(
      *timers, main, std::make_shared<LocationAuthorization>(options.authorization));
  QLZantheEngineEnvironment platform;
  platform.dataDirectory = data.path() / "QLZantheSDK";
  platform.mainQueue = main;
  platform.clock = clock;
  platform.timers = timers;
  platform.locationManager = simulator;
  platform.hostInfo = {{"UIBackgroundModes", {"location"}}};
  platform.isBackgroundLocationUpdateEnabled = [] { return true; };
  auto notices = std::make_shared<HostNotices>(clock);
  platform.userNotices = notices;
  platform.urlOpener = notices;
  QLLocationManager::installEnvironment({
      .platform = std::move(platform),
      .settings = {.backgroundLocationUpdates = true, .localNotifications = true},
  });

  auto delegate = std::make_shared<HostDelegate>(rig ? &bundled : nullptr);
  QLLocationManager* manager = nullptr;
  std::shared_ptr<QLKVObservation> stateObservation;
  main->async([&] {
    manager = &QLLocationManager::instance();
    manager->setZantheDelegate(delegate);
    stateObservation = manager->authenticationState().addObserver(
        false, [main](std::int64_t before, std::int64_t now) {
          if (before == now) return;
          main->async([before, now] {
            Line() << "Authentication: " << stateText(before) << " -> " << stateText(now) << "\n";
          });
        });
    manager->authenticateWithApiKey(options.apiKey, QLLocationManager::kDefaultAuthorizationLevel,
                                    globalUrl);
  });
  // Time stands still meanwhile; what the SDK schedules for now still runs.
  const auto authenticated = [&] {
    return manager != nullptr && manager->authenticationState().get() == 2;
  };
  const auto pump = [&](const std::function<bool()>& done, double seconds) {
    return main->runUntil(
        [&] {
          timers->fireDue();
          return done();
        },
        seconds);
  };
  pump([&] { return delegate->failed() || authenticated(); }, options.waitSeconds);
  if (delegate->failed() || !authenticated()) {
    main->runUntilIdle();
    Line() << "\nSummary: the SDK did not authenticate; nothing was replayed\n";
    return 1;
  }
  // A rule set without zones the host can see still drives check-ins, so the replay goes on
  // after the wait either way.
  if (!pump([&] { return delegate->zoneCount() > 0; }, kZoneWaitSeconds)) {
    Line() << "Zones: none reached the delegate within " << kZoneWaitSeconds << " s\n";
  }
  main->runUntilIdle();

  // The replay: time moves from timer to timer (the fixes' and the SDK's own) up to the last
  // fix; the main queue is pumped after every step, so the delegate's calls print beside the
  // fixes that caused them.
  std::shared_ptr<QLTaskSchedule> playbackSchedule;
  std::shared_ptr<QLAndroidLogFileLocationSensor> playback;
  std::shared_ptr<QLKVObservation> playbackObservation;
  if (options.playbackPath) {
    playbackSchedule = QLTaskSchedule::create(main, main, *timers, *clock);
    playbackSchedule->setEnabled(true);
    playback = QLAndroidLogFileLocationSensor::create(playbackSchedule, *clock);
    playbackObservation = playback->location().addObserver(
        false, [simulator](const std::optional<Location>&, const std::optional<Location>& fix) {
          if (fix) simulator->feedLocation(*fix);
        });
    playback->scheduleSensorLogFileEntries(logEntries);
  } else {
    simulator->playTrack(fixes);
  }
  const double span = end.timeIntervalSince(start);
  const bool showProgress = fixes.size() >= kProgressFixes || span >= kProgressSeconds;
  std::optional<ReceivedPrinter> receivedPrinter;
  if (rig) receivedPrinter.emplace(*rig, bundled);
  std::size_t printed = 0;
  std::size_t played = 0;
  int tenthsShown = 0;
  int stalled = 0;
  timers->fireDue();
  for (;;) {
    settleSdkQueues(main, options.waitSeconds);
    if (receivedPrinter) printed = receivedPrinter->print();
    while (played < fixes.size() && !(clock->now() < fixes[played].timestamp)) ++played;
    const double done = end.timeIntervalSince(clock->now());
    if (showProgress && span > 0) {
      const int tenths = static_cast<int>((span - std::max(0.0, done)) * 10 / span);
      for (; tenthsShown < tenths; ++tenthsShown) {
        Line() << "Progress: " << (tenthsShown + 1) * 10 << "% (" << clockTime(clock->now()) << ", "
               << played << "/" << fixes.size() << " fixes)\n";
      }
    }
    if (done <= 0) break;
    // A timer the SDK keeps re-arming at once must not hold time still.
    const auto next = timers->nextFireIn();
    double step = next ? std::min(std::max(0.0, *next), done) : done;
    stalled = step > 0 ? 0 : stalled + 1;
    if (stalled > kMaxStepsWithoutTime) step = std::min(0.001, done);
    timers->advance(step);
  }
  if (playback) {
    playback->location().removeBlockKVObservation(playbackObservation);
    playback->stopPlayback();
  }

  // The last fix's check-in or check-out may still be on its way through the SDK's queues: settle
  // until the delegate has heard nothing new for a few rounds, each with a moment for the queues
  // the markers do not pass through (the store's, the network's), bounded by the wait.
  const auto heard = [&] { return delegate->checkIns().size() + delegate->checkOuts().size(); };
  {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(options.waitSeconds);
    for (int quiet = 0; quiet < kQuietRounds && std::chrono::steady_clock::now() < deadline;) {
      const auto before = heard();
      settleSdkQueues(main, options.waitSeconds);
      main->runFor(kQuietRoundSeconds);
      quiet = heard() == before ? quiet + 1 : 0;
    }
  }
  // The notifications of the last check-ins may still be on their way.
  if (receivedPrinter) {
    main->runUntil(
        [&] {
          printed = receivedPrinter->print();
          return printed >= heard();
        },
        options.waitSeconds);
    printed = receivedPrinter->print();
    // The check-ins and check-outs of quiet zones reach the backend unheard by the delegate: wait
    // until no notification has arrived for a while.
    if (!options.quietZones.empty()) {
      const auto deadline =
          std::chrono::steady_clock::now() + std::chrono::duration<double>(options.waitSeconds);
      for (std::size_t before = printed + 1;
           printed != before && std::chrono::steady_clock::now() < deadline;) {
        before = printed;
        main->runFor(kQuietBackendSeconds);
        printed = receivedPrinter->print();
      }
    }
  } else {
    main->runFor(1.0);
  }

  const auto checkIns = delegate->checkIns();
  const auto checkOuts = delegate->checkOuts();
  std::map<std::string, int> visits;
  for (const auto& visit : checkIns) ++visits[visit.fence];
  Line() << "\nSummary\n";
  Line() << "  Check-ins: " << checkIns.size() << ", check-outs: " << checkOuts.size() << "\n";
  Line() << "  Notifications shown: " << notices->shown() << ", URLs opened: " << notices->opened()
         << "\n";
  Line() << "Fences checked in: " << visits.size() << "\n";
  for (const auto& [id, count] : visits) {
    Line() << "  " << id << ": " << count << (count == 1 ? " check-in" : " check-ins") << "\n";
  }
  if (rig) {
    const auto received = rig->triggerEventNotifications();
    std::size_t repeated = 0;
    for (const auto& n : received) repeated += n.deliveries > 1 ? 1 : 0;
    Line() << "Trigger-event notifications received by the backend: " << received.size()
           << (repeated == 0 ? ", each once" : ", " + std::to_string(repeated) + " more than once")
           << "\n";
    Line() << "Telemetry envelopes received by the backend: " << rig->telemetryRequests().size()
           << "\n";
    if (options.recordPath && !writeRecord(*rig, *options.recordPath)) {
      std::cerr << kProgram << ": cannot write the backend's record to " << *options.recordPath
                << "\n";
      return 1;
    }
  }
  if (stateObservation) manager->authenticationState().removeBlockKVObservation(stateObservation);
  return 0;
}

}  // namespace zanthe
