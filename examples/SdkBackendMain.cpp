// zanthe_sdk_backend: the example host's in-process backend (SdkBackend) as a program of its
// own, so that a host built elsewhere (against the installed package) has something to
// authenticate with and download zones from. It serves the bundled zones and the rule set made
// from them on 127.0.0.1 and an ephemeral port, then prints one line on stdout:
//
//   GLOBAL_URL API_KEY LATITUDE LONGITUDE
//
// the global configuration address to give the SDK, the API key it accepts, and a point inside a
// bundled fence that checks in at every time of day (the centre of the first circular fence of a
// zone without time windows). It runs until its stdin closes or it gets SIGINT or SIGTERM.
//
//   zanthe_sdk_backend [--api-key KEY] [ZONE_PAGE.json]
//
// Without a page it serves the bundled zones: installed, those beside its installation
// (share/QLZantheSDK/zones.json), else those of the source tree it was built from.
//
// Exits 0 after a run, 1 when the page does not read or the server cannot listen, 2 on bad usage.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "examples/BundledRuleSet.hpp"
#include "examples/TextFile.hpp"
#include "legacy/rules/provider/QLNotationRuleSetSerializer.hpp"
#include "platform/CachesDirectory.hpp"
#include "testing/SdkBackend.hpp"
#include "testing/TemporaryDirectory.hpp"
#include "zones/Page.hpp"

#ifndef ZANTHE_EXAMPLE_DATA_DIR
#define ZANTHE_EXAMPLE_DATA_DIR "examples/data"
#endif

namespace zanthe {
namespace {

constexpr const char* kProgram = "zanthe_sdk_backend";
constexpr const char* kDefaultApiKey = "sdk-backend-key";

// The centre of the first circular fence of the rule set whose zone has no time window.
std::optional<GeoPoint> alwaysOpenFencePoint(const Page& page, const BundledRuleSet& bundled) {
  std::set<std::string> inRuleSet;
  for (const auto& [ruleSetId, geoFeatureId] : bundled.geoFeatureIds) {
    inRuleSet.insert(geoFeatureId);
  }
  for (const auto& zone : page.zones) {
    const std::string zoneId = zone.zoneId.toString();
    if (bundled.timeWindows.contains(zoneId) || bundled.dateRanges.contains(zoneId)) continue;
    for (const auto& feature : zone.geofeatures) {
      if (feature.fence() == nullptr || !inRuleSet.contains(feature.geoFeatureId())) continue;
      if (const auto* circle = feature.geometry().getIf<GeoCircle>()) return circle->centre();
    }
  }
  return std::nullopt;
}

// The installed copy of the bundled zones when this program runs from an installation, else the
// source tree's.
std::string defaultPagePath() {
#ifdef ZANTHE_BIN_TO_DATA_DIR
  std::error_code ec;
  const auto self = std::filesystem::canonical("/proc/self/exe", ec);
  if (!ec) {
    const auto installed = self.parent_path() / ZANTHE_BIN_TO_DATA_DIR / "zones.json";
    if (std::filesystem::is_regular_file(installed, ec)) return installed.string();
  }
#endif
  return std::string(ZANTHE_EXAMPLE_DATA_DIR) + "/zones.json";
}

int run(const std::string& pagePath, const std::string& apiKey) {
  std::string pageText;
  std::string error;
  const auto page = readPageFile(pagePath, pageText, error);
  if (!page) {
    std::cerr << kProgram << ": " << error << "\n";
    return 1;
  }
  // The zone states the rule set is judged by stay in a folder of this run, not the user's caches.
  const TemporaryDirectory caches;
  CachesDirectory::setOverride(caches.path());
  const auto served = BundledRuleSet::fromPageAsServed(*page);
  if (!served) {
    std::cerr << kProgram << ": " << served.error() << "\n";
    return 1;
  }
  const BundledRuleSet& bundled = *served;
  const auto notation = QLNotationRuleSetSerializer().encode(*bundled.ruleSet);
  if (!notation) {
    std::cerr << kProgram
              << ": the rule set does not write: " << notation.error().localizedDescription << "\n";
    return 1;
  }
  const auto point = alwaysOpenFencePoint(*page, bundled);
  if (!point) {
    std::cerr << kProgram << ": " << pagePath
              << " has no circular fence that checks in at every time of day\n";
    return 1;
  }

  // Signals are taken by sigwait below, so every thread (the server's included) must block them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  auto rig = SdkBackend::start({.apiKey = apiKey, .applicationId = "sdk-backend"});
  if (!rig) {
    std::cerr << kProgram << ": cannot listen on 127.0.0.1\n";
    return 1;
  }
  rig->servePage(pageText);
  rig->serveRuleSetNotation(*notation);
  std::ostringstream line;
  line << std::setprecision(10) << rig->globalUrl() << " " << apiKey << " " << point->latitude()
       << " " << point->longitude();
  std::cout << line.str() << std::endl;

  // Closing stdin stops the server the same way a signal does.
  const pthread_t mainThread = pthread_self();
  std::thread([mainThread] {
    while (std::cin.get() != EOF) {
    }
    pthread_kill(mainThread, SIGTERM);
  }).detach();
  int received = 0;
  sigwait(&stopSignals, &received);
  rig->stop();
  return 0;
}

}  // namespace
}  // namespace zanthe

int main(int argc, char** argv) {
  std::string apiKey = zanthe::kDefaultApiKey;
  std::string pagePath = zanthe::defaultPagePath();
  bool pageGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--api-key" && i + 1 < argc && argv[i + 1][0] != '\0') {
      apiKey = argv[++i];
    } else if (!arg.starts_with("-") && !pageGiven) {
      pagePath = arg;
      pageGiven = true;
    } else {
      std::cerr << "usage: " << zanthe::kProgram << " [--api-key KEY] [ZONE_PAGE.json]\n";
      return 2;
    }
  }
  return zanthe::run(pagePath, apiKey);
}
