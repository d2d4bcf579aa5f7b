// SdkRoad: the example host's main job: the SDK as a host application uses it, through the public
// API only. It starts the in-process backend (SdkBackend) with the zone page and the rule set made
// from it, creates the location manager over a location simulator, authenticates with a test API
// key, replays the track through the simulator under a manual clock (as fast as the SDK keeps up),
// and prints what a host developer wants to see: authentication state changes, the zones of each
// rule set, every check-in and check-out the delegate hears, each notification shown to the user
// and URL opened for the zones' message and URL actions, and each trigger-event notification the
// backend received, then a summary (see `kHelpText` for the lines).
//
//   SdkRoadOptions options{.pagePath = "zones.json", .trackPath = "track.csv"};
//   return runSdkRoad(options);   // 0 when the road ran, 1 on a bad file or no authentication
//
// Everything runs on the calling thread, which pumps the main queue.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "platform/Date.hpp"
#include "platform/LocationAuthorization.hpp"

namespace zanthe {

struct SdkRoadOptions {
  std::string pagePath;
  // A CSV track (TrackReader.hpp), played through the location simulator.
  std::string trackPath;
  // A JSON Lines location log (legacy/engine/QLAndroidLogFileLocationSensor.hpp) played back
  // instead of the track, from `playbackStart` on; every fix it plays goes to the simulator.
  std::optional<std::string> playbackPath;
  Date playbackStart = Date::fromUnixTime(1780272000.0);  // 2026-06-01T00:00:00Z
  // The global configuration address of another backend; none: the in-process one.
  std::optional<std::string> backendUrl;
  std::string apiKey;
  // The check-out distance (metres) the in-process backend's device configuration asks for;
  // none: the SDK's default.
  std::optional<double> checkoutDistance;
  // What the location simulator reports of the user's location permission throughout.
  AuthorizationStatus authorization = AuthorizationStatus::authorizedAlways;
  // Zones (by name) whose check-ins and check-outs the in-process backend's rule set does not
  // tell the host (their events still reach the event API).
  std::set<std::string> quietZones;
  // Where to write, at the end, every request the in-process backend received, in order, one
  // JSON object a line ({"method", "path", "headers": [[name, value], ...], "body"}), the API key
  // replaced by "<api-key>" wherever it stood.
  std::optional<std::string> recordPath;
  // Real seconds to wait for authentication and the rule set, and at the end for the backend to
  // have received the notifications of every check-in and check-out heard.
  double waitSeconds = 30;
};

extern const char* const kExampleApiKey;
extern const char* const kHelpText;

// Why `url` may not be given to the SDK as its global configuration address (it will carry the
// API key): not a URL, not https (plain http only for a loopback host), or no host. None when it
// may.
std::optional<std::string> refusedBackendUrl(const std::string& url);

int runSdkRoad(const SdkRoadOptions& options);

}  // namespace zanthe
