// Zone page JSON for the zone model's tests: valid elements to start from, and a way to change
// one key of them.
#pragma once

#include <string>

#include "platform/Json.hpp"

namespace zanthe::testing {

// Takes the parsed value without handling a failure, so text must be valid JSON.
inline json::Value parsed(const char* text) {
  return json::parse(text).value();
}

// Decoding keeps only the first geofeature with a given id in a zone, so a second fence in the
// same zone needs an id of its own.
inline json::Value circleFenceElement(const char* id = "fence-1") {
  auto element = parsed(R"({"type": "fence", "name": "Square",
      "geometry": {"type": "Circle", "coordinates": [13.4, 52.5], "radius": 120},
      "fence": {"accuracy": "high"}})");
  // Set on the parsed value and not spliced into the text, so id needs no JSON escaping.
  element["geoFeatureId"] = id;
  return element;
}

// minor is 65535, the largest 16-bit value, so decoding this element also covers that edge.
inline json::Value beaconElement(const char* id = "beacon-1") {
  auto element = parsed(R"({"type": "beacon", "name": "Hall",
      "geometry": {"type": "Point", "coordinates": [13.4, 52.5]},
      "beacon": {"proximityUuid": "f7826da6-4fa2-4e98-8024-bc5b71e0893e", "major": 1,
                 "minor": 65535, "range": 2.5, "proximity": "near"}})");
  element["geoFeatureId"] = id;
  return element;
}

inline json::Value zoneObject() {
  auto zone = parsed(R"({
      "zoneId": "6F1A8B1E-2C3D-4E5F-8A9B-0C1D2E3F4A5B",
      "name": "Gate Square",
      "tags": ["landmark"],
      "zoneEnablement": {"and": []},
      "triggerOnEntryConditions": {"speed": {"minimum": 0, "maximum": 8}},
      "triggerOnDwellConditions": {"dwellTime": {"interval": 300}},
      "triggerOnExit": true,
      "geofeatures": [],
      "actions": [{"type": "message", "title": "Welcome", "message": "Hello"},
                  {"type": "url", "url": "https://example.com/a"}],
      "customData": {"category": "square"}})");
  // Because this fence is already there, the first element a test adds gets index 1. Tests that
  // need an exact set of geofeatures replace the list.
  zone["geofeatures"].push_back(circleFenceElement());
  return zone;
}

// zones may be any JSON value and is not checked here.
inline json::Value pageObject(json::Value zones) {
  auto page = parsed(R"({"pageInfo": {"geometry": {"type": "Circle",
      "coordinates": [13.4, 52.5], "radius": 5000}, "ruleDownloadInterval": 3600}})");
  page["zones"] = std::move(zones);
  return page;
}

}  // namespace zanthe::testing
