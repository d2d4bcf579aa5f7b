/*
 * Lets three reader threads query one ZoneManager while the main thread keeps swapping its zones
 * between two lists, and counts the answers that fit neither list. The lists differ in their
 * number of fences, one against three, and in the name of the zone that holds fence "a", so a
 * half-applied assignment can be noticed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Json.hpp"
#include "testing/StorageFixtures.hpp"
#include "zones/ZoneManager.hpp"
#include "zones/tests/ZoneJson.hpp"

namespace zanthe {
namespace {

Zone zoneWithFences(std::initializer_list<const char*> ids, const char* name) {
  auto object = testing::zoneObject();
  object["name"] = name;
  object["geofeatures"] = json::Value::array();
  for (const char* id : ids) object["geofeatures"].push_back(testing::circleFenceElement(id));
  return json::decodeValue<Zone>(object).value();
}

// Readers on several threads see either the whole old zone list or the whole new one, never a
// lookup of one with the zones of the other.
TEST(ZoneManagerConcurrencyTest, ReadersSeeWholeAssignments) {
  TemporaryCachesDirectory caches;
  auto manager = ZoneManager::create().value();
  const std::vector<Zone> small = {zoneWithFences({"a"}, "small")};
  const std::vector<Zone> large = {zoneWithFences({"a", "b"}, "large-1"),
                                   zoneWithFences({"c"}, "large-2")};
  // Must come before the readers start: with no zones assigned, a lookup of "a" would count as an
  // inconsistency.
  manager->setZones(small);

  std::atomic<bool> done = false;
  std::atomic<int> inconsistencies = 0;
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!done) {
        const auto fences = manager->enabledFences();
        if (fences.size() != 1 && fences.size() != 3) ++inconsistencies;
        // An assignment may fall between the two queries, so each answer is judged on its own and
        // not against the other.
        const auto zone = manager->zoneForGeoFeature("a");
        if (!zone || (zone->name != "small" && zone->name != "large-1")) ++inconsistencies;
      }
    });
  }
  // Pass 0 assigns large and pass 299 small, so every pass really changes the list.
  for (int i = 0; i < 300; ++i) manager->setZones(i % 2 ? small : large);
  done = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(inconsistencies, 0);
}

}  // namespace
}  // namespace zanthe
