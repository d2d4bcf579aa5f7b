// Writes the fuzz targets' seed inputs, taken from the tests' fixtures, one folder per target:
//
//   zanthe_fuzz_seeds <folder>     # <folder>/notation/0, <folder>/rules_file/0, ...
//
// The rule sets are those the rule model's tests build, written by the notation itself, so the
// seeds follow the notation as it changes; the other texts are the tests' own samples.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "legacy/infrastructure/configuration/QLZantheConfigurationDefaults.hpp"
#include "legacy/infrastructure/notation/QLClassMaps.hpp"
#include "legacy/rules/provider/QLNotationRuleSetSerializer.hpp"
#include "legacy/rules/provider/QLZantheAPIRuleSetProvider.hpp"
#include "legacy/rules/tests/RuleModelFixtures.hpp"
#include "platform/Json.hpp"
#include "zones/tests/ZoneJson.hpp"

namespace {

using namespace zanthe;

// Builds the texts in memory, keyed by target name; main uses each key as a folder name and each
// vector index as a file number, so a new target needs only a new key here.
std::map<std::string, std::vector<std::string>> seeds() {
  std::map<std::string, std::vector<std::string>> all;
  const QLNotationRuleSetSerializer serializer;
  const auto everyKind = testing_rules::everyKindRuleSet();
  const auto fences = testing_rules::fenceRuleSet({"depot", "gate"});
  const auto configuration =
      std::make_shared<const QLDeviceConfiguration>(QLDeviceConfiguration{.triggerEngine = "QL"});
  // The full rule set comes first, so it becomes seed-0 if it encodes. A set that fails to encode
  // is skipped and leaves no empty seed.
  for (const auto& set : {everyKind, fences}) {
    if (auto text = serializer.encode(*set)) all["rules_file"].push_back(*text);
    // The same set goes out twice: bare for the rules file, and wrapped with the device
    // configuration for the notation reader.
    if (auto text = serializer.encodeResponse(QLRulesResponse(set, configuration))) {
      all["notation"].push_back(*text);
    }
  }
  const std::string app(kQLPeerApplicationPackagePrefix);
  // Copied only once the loop has filled "notation", and before the next push, so the text with a
  // peer's class names stays out of the native-names target.
  all["notation_class_maps"] = all["notation"];
  all["notation_class_maps"].push_back(R"({"@platform":"Java","@class":")" + app +
                                       R"(.ruleEngine.model.rule.RuleSet","@id":"a",)"
                                       R"("rules":{"@class":"java.util.ArrayList","items":[]}})");

  // The second text has a null projectId and no notificationUrl, which covers a null value and an
  // absent key.
  all["global_configuration"] = {
      R"({"apiKey":"key-1","projectId":"p-7","zantheApiUrl":"https://api.example/api/",)"
      R"("notificationUrl":"https://events.example/v1"})",
      R"({"apiKey":"key-1","projectId":null,"zantheApiUrl":"https://api.example/"})",
  };
  // Two status bytes, then the body.
  all["event_api_replies"] = {std::string("\x00\xc8", 2) + R"({"accepted":true})",
                              std::string("\x00\xcc", 2), std::string("\x01\x90", 2) + "{}",
                              std::string("\x01\xad", 2) + "\xff"};
  // The first seed packs three lines into one input, ended by "\n", by "\r\n" and by nothing, so
  // it reaches the "\r" trimming and the exit for an unterminated last line.
  all["remote_sensor_lines"] = {
      R"({"sensor":"accelerometer","values":{"x":0.01,"y":-0.02,"z":0.98}})"
      "\n"
      R"({"sensor":"battery","values":{"level":0.5}})"
      "\r\n"
      R"({"sensor":"bearing","values":{"bearing":360}})",
      R"({"sensor":"heading","values":{"magneticHeading":359.9,"headingAccuracy":0,)"
      R"("trueHeading":-1}})",
      R"({"sensor":"beacon","values":{"beacons":[{"uuid":"2F234454-CF6D-4A0F-ADF2-F4911BA9FFA6",)"
      R"("major":1,"minor":1,"proximity":3}]}})",
      R"({"sensor":"location","values":{"latitude":50.5,"longitude":10.25,"accuracy":12.5}})",
  };
  // One log holds a blank line, a "\r\n" ending, an unterminated last line and coordinates at
  // their limits (-90, 180).
  all["playback_log"] = {
      "{\"msOffset\": 0, \"type\": \"location\", \"latitude\": 50.5, \"longitude\": 10.25, "
      "\"accuracy\": 12.5, \"speed\": 1.5, \"bearing\": 90, \"altitude\": 180}\n"
      "\n"
      "{\"msOffset\": 500, \"type\": \"activity\", \"isWalking\": true}\r\n"
      "{\"msOffset\": 1500, \"type\": \"location\", \"latitude\": -90, \"longitude\": 180, "
      "\"accuracy\": 0}",
  };
  all["property_list"] = {std::string(QLZanthe_DefaultConfiguration_plist())};
  all["zone_page"] = {json::encodeText(testing::pageObject(json::Value::array({testing::zoneObject()})))};
  // Offsets appear with a colon, without one and as Z. The 1969 text is a local time before the
  // epoch but an instant after it: 23:59:59 at -05:00 is 04:59:59 UTC on 1 January 1970, 17999
  // seconds in.
  all["condition_texts"] = {"2026-03-29T02:30:00+0200", "2026-11-01T00:00:00Z",
                            "1969-12-31T23:59:59-05:00", "0930", "2400", "-5"};
  // The target draws choices from raw bytes, so filler will do: a count from 0 to 2 comes out as 1
  // for both (1 mod 3, 127 mod 3).
  all["stored_event_rows"] = {std::string(512, '\x01'), std::string(512, '\x7f')};
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  for (const auto& [target, texts] : seeds()) {
    // Creates missing parents too and accepts a folder that already exists; a failure throws.
    std::filesystem::create_directories(folder / target);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // Binary mode keeps "\r\n" and the raw status bytes as built. A rerun overwrites files of
      // the same name, but higher-numbered ones from an earlier run stay.
      std::ofstream(folder / target / ("seed-" + std::to_string(i)), std::ios::binary)
          << texts[i];
    }
  }
  return 0;
}
