// The example host. Without files it runs the SDK's whole road through the public API against a
// backend started in-process (SdkRoad.hpp; `--help` describes its output). With two files it
// replays a recorded track against a zone page, fix by fix, the way the fence tracker asks its
// questions: which enabled fences the device's geometry hits, which low-accuracy fences enclose
// the fix's accuracy circle, and which fence is closest.
//
//   zanthe_example_host                          # the SDK road, bundled page and track
//   zanthe_example_host --backend https://...    # the SDK road against another backend
//   zanthe_example_host ZONES.json TRACK.csv     # the geometry replay of any other pair
//
// Exits 0 after a run, 1 on a bad file (with a message naming the fault) or an SDK that does not
// authenticate, 2 on bad usage.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "examples/SdkRoad.hpp"
#include "examples/TextFile.hpp"
#include "examples/TrackReader.hpp"
#include "geometry/DeviceGeometry.hpp"
#include "geometry/LocationGeometry.hpp"
#include "platform/CachesDirectory.hpp"
#include "platform/Json.hpp"
#include "zones/Page.hpp"
#include "zones/ZoneManager.hpp"
#include "testing/TemporaryDirectory.hpp"
#include "zones/fences/FenceCollection.hpp"

#ifndef ZANTHE_EXAMPLE_DATA_DIR
#define ZANTHE_EXAMPLE_DATA_DIR "examples/data"
#endif

namespace zanthe {
namespace {

constexpr const char* kProgram = "zanthe_example_host";
// A high-accuracy fence counts a hit only from a fix at least this good: the fence tracker's
// default GPS-grade threshold.
constexpr double kHighAccuracyHitThreshold = 30.0;

std::string join(const std::vector<Fence>& fences) {
  if (fences.empty()) return "-";
  std::string text;
  for (const auto& fence : fences) {
    if (!text.empty()) text += ", ";
    text += fence.geoFeatureId();
  }
  return text;
}

std::string clockTime(Date date) {
  // "yyyy-MM-ddTHH:mm:ss.SSSZ" -> "HH:mm:ss"
  const std::string text = date.utcText();
  return text.size() >= 19 ? text.substr(11, 8) : text;
}

std::string metres(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f m", value);
  return buffer;
}

int replay(const Page& page, const std::vector<Location>& track) {
  // The zone states stay in a folder of this run, not the user's caches.
  const TemporaryDirectory caches;
  CachesDirectory::setOverride(caches.path());
  auto manager = ZoneManager::create();
  if (!manager) {
    std::cerr << kProgram
              << ": cannot open the zone state store: " << manager.error().localizedDescription
              << "\n";
    return 1;
  }
  (*manager)->setZones(page.zones);
  const std::vector<Fence> enabled = (*manager)->enabledFences();
  std::vector<Fence> lowAccuracy;
  for (const auto& fence : enabled) {
    if (fence.accuracy() == Fence::FenceAccuracy::low) lowAccuracy.push_back(fence);
  }
  const FenceCollection all(enabled);
  const FenceCollection low(lowAccuracy);

  std::size_t fenceCount = 0;
  std::size_t beaconCount = 0;
  for (const auto& zone : page.zones) {
    for (const auto& feature : zone.geofeatures) {
      (feature.type() == GeoFeatureType::fence ? fenceCount : beaconCount) += 1;
    }
  }
  std::cout << "Zone page: " << page.zones.size() << " zones, " << fenceCount << " fences ("
            << enabled.size() << " enabled), " << beaconCount << " beacons ("
            << (*manager)->enabledBeacons().size() << " enabled); rules every "
            << page.ruleDownloadInterval << " s\n";
  std::cout << "Track: " << track.size() << " fixes from " << track.front().timestamp.utcText()
            << " to " << track.back().timestamp.utcText() << "\n\n";

  std::set<std::string> inside;
  std::map<std::string, int> visits;
  const Location* previous = nullptr;
  for (const auto& fix : track) {
    const GeoPoint point = locationPoint(fix);
    // The device is the segment travelled since the previous fix, or its point at the start.
    DeviceGeometry device{point, fix};
    if (previous != nullptr && !(locationPoint(*previous) == point)) {
      device.geometry = GeoLine(point, locationPoint(*previous));
    }
    const auto hits = all.fencesHitting(device.geometry, [&fix](const Fence& fence) {
      return fence.accuracy() == Fence::FenceAccuracy::low ||
             fix.horizontalAccuracy <= kHighAccuracyHitThreshold;
    });
    const auto enclosing = low.fencesEnclosing(locationGeometry(fix));
    const auto closest = all.closestFence(Geometry(point));

    std::set<std::string> now;
    for (const auto& fence : hits) now.insert(fence.geoFeatureId());
    for (const auto& fence : enclosing) now.insert(fence.geoFeatureId());

    char position[64];
    std::snprintf(position, sizeof position, "%10.6f %9.6f %5.0f m", fix.coordinate.longitude,
                  fix.coordinate.latitude, fix.horizontalAccuracy);
    std::cout << clockTime(fix.timestamp) << "  " << position << "  hit: " << join(hits)
              << "  enclosing: " << join(enclosing) << "  closest: "
              << (closest.fence
                      ? closest.fence->geoFeatureId() + " " + metres(closest.distanceToFence)
                      : std::string("-"))
              << "\n";
    for (const auto& id : now) {
      if (inside.insert(id).second) {
        ++visits[id];
        const auto zone = (*manager)->zoneForGeoFeature(id);
        std::cout << "          -> entered " << id << (zone ? " (" + zone->name + ")" : "") << "\n";
      }
    }
    for (auto it = inside.begin(); it != inside.end();) {
      if (now.count(*it) == 0) {
        std::cout << "          <- left " << *it << "\n";
        it = inside.erase(it);
      } else {
        ++it;
      }
    }
    previous = &fix;
  }

  std::cout << "\nFences entered: " << visits.size() << "\n";
  for (const auto& [id, count] : visits) {
    std::cout << "  " << id << ": " << count << (count == 1 ? " visit" : " visits") << "\n";
  }
  return 0;
}

int replayFiles(const std::string& pagePath, const std::string& trackPath) {
  std::string pageText;
  std::string trackText;
  std::string error;
  std::vector<std::string> warnings;
  const auto page = readPageFile(pagePath, pageText, error, &warnings);
  if (!page || !readTextFile(trackPath, trackText, error)) {
    std::cerr << kProgram << ": " << error << "\n";
    return 1;
  }
  for (const auto& warning : warnings) std::cout << "Warning: " << warning << "\n";
  const auto track = readTrack(trackText);
  if (!track) {
    std::cerr << kProgram << ": " << trackPath << " is not a valid track: " << track.error()
              << "\n";
    return 1;
  }
  return replay(*page, *track);
}

// The usage on stderr, after what was wrong with the command line when `fault` names it.
int usage(const std::string& fault = {}) {
  if (!fault.empty()) std::cerr << kProgram << ": " << fault << "\n";
  std::cerr << "usage: " << kProgram
            << " [--backend URL] [--api-key KEY] [--playback LOG.jsonl [--start TIME]]"
               " [--checkout-distance METRES] [--authorization STATUS] [--quiet-zone NAME ...]"
               " [--record FILE] | ZONE_PAGE.json TRACK.csv | --help\n";
  return 2;
}

// A finite number above 0, written whole: "120" or "7.5".
std::optional<double> positiveMetres(const std::string& text) {
  double value = 0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (fault != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

int run(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<std::string> files;
  SdkRoadOptions road{.pagePath = std::string(ZANTHE_EXAMPLE_DATA_DIR) + "/zones.json",
                      .trackPath = std::string(ZANTHE_EXAMPLE_DATA_DIR) + "/track.csv",
                      .apiKey = kExampleApiKey};
  bool options = false;
  bool startGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelpText;
      return 0;
    }
    if (arg == "--backend" || arg == "--api-key" || arg == "--playback" || arg == "--start" ||
        arg == "--checkout-distance" || arg == "--authorization" || arg == "--quiet-zone" ||
        arg == "--record") {
      if (i + 1 == args.size() || args[i + 1].empty()) return usage(arg + " needs a value");
      const std::string& value = args[++i];
      if (arg == "--backend") {
        if (const auto refused = refusedBackendUrl(value)) {
          std::cerr << kProgram << ": --backend refused: " << *refused << "\n";
          return 2;
        }
        road.backendUrl = value;
      } else if (arg == "--playback") {
        road.playbackPath = value;
      } else if (arg == "--start") {
        const auto start = Date::fromUtcText(value);
        if (!start) {
          std::cerr << kProgram << ": --start " << value << " is no UTC time\n";
          return 2;
        }
        road.playbackStart = *start;
        startGiven = true;
      } else if (arg == "--checkout-distance") {
        const auto metres = positiveMetres(value);
        if (!metres) {
          std::cerr << kProgram << ": --checkout-distance " << value
                    << " is no positive number of metres\n";
          return 2;
        }
        road.checkoutDistance = *metres;
      } else if (arg == "--authorization") {
        const auto status = fromString(value);
        if (!status) {
          std::cerr << kProgram << ": --authorization " << value
                    << " is none of authorizedAlways, authorizedWhenInUse, denied, restricted, "
                       "notDetermined\n";
          return 2;
        }
        road.authorization = *status;
      } else if (arg == "--quiet-zone") {
        road.quietZones.insert(value);
      } else if (arg == "--record") {
        road.recordPath = value;
      } else {
        road.apiKey = value;
      }
      options = true;
      continue;
    }
    if (arg.rfind("-", 0) == 0) return usage("unknown option " + arg);
    files.push_back(arg);
  }
  // Only the in-process backend serves the device configuration that carries it.
  if (road.checkoutDistance && road.backendUrl) {
    return usage("--checkout-distance is only for the in-process backend");
  }
  if (!road.quietZones.empty() && road.backendUrl) {
    return usage("--quiet-zone is only for the in-process backend");
  }
  if (road.recordPath && road.backendUrl) {
    return usage("--record is only for the in-process backend, whose record this host sees");
  }
  if (startGiven && !road.playbackPath) return usage("--start is only for --playback");
  if (files.empty()) return runSdkRoad(road);
  if (options) return usage("the options are not for a geometry replay of two files");
  if (files.size() != 2) return usage("a geometry replay takes two files, a zone page and a track");
  return replayFiles(files[0], files[1]);
}

}  // namespace
}  // namespace zanthe

int main(int argc, char** argv) {
  return zanthe::run(argc, argv);
}
