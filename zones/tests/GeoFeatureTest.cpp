/*
 * Checks how fences and beacons are decoded from JSON and encoded again, alone and in a mixed list
 * where the "type" text selects the kind. Most cases start from a well-formed element and change
 * one spot, so the outcome can be traced to that change. Encoding a fence or beacon leaves "type"
 * out, so the result decodes again as its own class but is refused as a list element.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/Json.hpp"
#include "zones/GeoFeature.hpp"
#include "zones/tests/ZoneJson.hpp"

namespace zanthe {
namespace {

using testing::beaconElement;
using testing::circleFenceElement;

template <class T>
std::expected<T, json::DecodingError> decodeAs(const json::Value& value) {
  return json::decodeValue<T>(value);
}

TEST(GeoFeatureTest, FenceDecodesWithoutApproximation) {
  const auto fence = decodeAs<Fence>(circleFenceElement());
  ASSERT_TRUE(fence) << fence.error().description();
  EXPECT_EQ(fence->type(), GeoFeatureType::fence);
  EXPECT_EQ(fence->geoFeatureId(), "fence-1");
  EXPECT_EQ(fence->name(), "Square");
  EXPECT_EQ(fence->accuracy(), Fence::FenceAccuracy::high);
  EXPECT_TRUE(fence->geometry().is<GeoCircle>());
  EXPECT_FALSE(fence->nativeApproximation());
}

// Most faults reject the whole fence, and accuracy texts must match exactly, including case. The
// native approximation is the exception: if it cannot be read, the fence still decodes and simply
// has none. An empty identifier is accepted.
TEST(GeoFeatureTest, FenceFaults) {
  struct Case {
    const char* what;
    std::function<void(json::Value&)> change;
    std::optional<json::DecodingErrorKind> error;  // nothing: decodes
  };
  const Case cases[] = {
      {"High", [](json::Value& e) { e["fence"]["accuracy"] = "High"; },
       json::DecodingErrorKind::dataCorrupted},
      {"medium", [](json::Value& e) { e["fence"]["accuracy"] = "medium"; },
       json::DecodingErrorKind::dataCorrupted},
      {"no fence object", [](json::Value& e) { e.erase("fence"); },
       json::DecodingErrorKind::keyNotFound},
      {"no name", [](json::Value& e) { e.erase("name"); }, json::DecodingErrorKind::keyNotFound},
      {"numeric id", [](json::Value& e) { e["geoFeatureId"] = 7; },
       json::DecodingErrorKind::typeMismatch},
      {"null geometry", [](json::Value& e) { e["geometry"] = nullptr; },
       json::DecodingErrorKind::valueNotFound},
      {"unsupported geometry", [](json::Value& e) { e["geometry"]["type"] = "MultiPolygon"; },
       json::DecodingErrorKind::dataCorrupted},
      {"empty id", [](json::Value& e) { e["geoFeatureId"] = ""; }, std::nullopt},
      {"faulty approximation",
       [](json::Value& e) {
         e["fence"]["nativeApproximation"] = testing::parsed(R"({"type": "Hexagon"})");
       },
       std::nullopt},
      {"approximation not an object", [](json::Value& e) { e["fence"]["nativeApproximation"] = 1; },
       std::nullopt},
  };
  for (const auto& c : cases) {
    // A new element is made for each case because the change edits it in place, and changes must
    // not add up.
    auto element = circleFenceElement();
    c.change(element);
    const auto fence = decodeAs<Fence>(element);
    if (c.error) {
      ASSERT_FALSE(fence) << c.what;
      EXPECT_EQ(fence.error().kind, *c.error) << c.what << ": " << fence.error().description();
    } else {
      ASSERT_TRUE(fence) << c.what << ": " << fence.error().description();
      EXPECT_FALSE(fence->nativeApproximation()) << c.what;
    }
  }
}

TEST(GeoFeatureTest, FenceEncodingOmitsTypeAndAbsentApproximation) {
  const auto fence = decodeAs<Fence>(circleFenceElement()).value();
  const json::Value encoded = fence.encode();
  EXPECT_FALSE(encoded.contains("type"));
  // Without an approximation the key is left out altogether and not written as null, so the text
  // holds the accuracy alone.
  EXPECT_EQ(json::encodeText(encoded["fence"]), R"({"accuracy":"high"})");

  auto element = circleFenceElement();
  element["fence"]["nativeApproximation"] =
      testing::parsed(R"({"type": "Point", "coordinates": [13.5, 52.6]})");
  const auto withApproximation = decodeAs<Fence>(element).value();
  ASSERT_TRUE(withApproximation.nativeApproximation());
  const auto again = decodeAs<Fence>(withApproximation.encode()).value();
  ASSERT_TRUE(again.nativeApproximation());
  EXPECT_TRUE(again.nativeApproximation()->is<GeoPoint>());
  // The geometry has gone through one more encoding and decoding than the fence it is compared
  // with, and the equal hashes show that its shape survived.
  EXPECT_EQ(again.geometry().hashValue(), fence.geometry().hashValue());
}

// Equality and hash use the identifier alone. The second fence has another geometry and name, yet
// it equals the first, and their hashes must agree or hashed containers would fail to match them.
// Conversely, the same element under the identifier "fence-2" is a different fence. A set of
// fences therefore keeps one per identifier, whatever else differs.
TEST(GeoFeatureTest, FenceIdentityIsTheIdentifier) {
  auto other = circleFenceElement();
  other["geometry"] = testing::parsed(R"({"type": "Point", "coordinates": [0, 0]})");
  other["name"] = "Elsewhere";
  const auto a = decodeAs<Fence>(circleFenceElement()).value();
  const auto b = decodeAs<Fence>(other).value();
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<Fence>{}(a), std::hash<Fence>{}(b));
  EXPECT_FALSE(a == decodeAs<Fence>(circleFenceElement("fence-2")).value());
}

TEST(GeoFeatureTest, BeaconDecodesAndWritesTheUuidUpperCase) {
  const auto beacon = decodeAs<Beacon>(beaconElement());
  ASSERT_TRUE(beacon) << beacon.error().description();
  EXPECT_EQ(beacon->type(), GeoFeatureType::beacon);
  EXPECT_EQ(beacon->major(), 1);
  // 65535 is the largest value that fits 16 bits. It has to survive the round trip below as well,
  // where a signed 16-bit type would turn it into -1.
  EXPECT_EQ(beacon->minor(), 65535);
  EXPECT_EQ(beacon->range(), 2.5);
  EXPECT_EQ(beacon->proximity(), Beacon::Proximity::near);
  const json::Value encoded = beacon->encode();
  EXPECT_FALSE(encoded.contains("type"));
  EXPECT_EQ(encoded["beacon"]["proximityUuid"], "F7826DA6-4FA2-4E98-8024-BC5B71E0893E");
  const auto again = decodeAs<Beacon>(encoded).value();
  EXPECT_EQ(again.proximityUuid(), beacon->proximityUuid());
  EXPECT_EQ(again.minor(), 65535);
  EXPECT_EQ(toString(again.proximity()), "near");
}

// Major and minor must be whole numbers from 0 to 65535. 65536, -1 and 1.5 are valid JSON numbers,
// so they fail as dataCorrupted and not as typeMismatch. A null is valueNotFound, while a missing
// key is keyNotFound. The proximity text is case-sensitive, and the range is required.
TEST(GeoFeatureTest, BeaconFaults) {
  struct Case {
    const char* what;
    std::function<void(json::Value&)> change;
    json::DecodingErrorKind error;
  };
  const Case cases[] = {
      {"minor 65536", [](json::Value& e) { e["beacon"]["minor"] = 65536; },
       json::DecodingErrorKind::dataCorrupted},
      {"major -1", [](json::Value& e) { e["beacon"]["major"] = -1; },
       json::DecodingErrorKind::dataCorrupted},
      {"major 1.5", [](json::Value& e) { e["beacon"]["major"] = 1.5; },
       json::DecodingErrorKind::dataCorrupted},
      {"Near", [](json::Value& e) { e["beacon"]["proximity"] = "Near"; },
       json::DecodingErrorKind::dataCorrupted},
      {"no range", [](json::Value& e) { e["beacon"].erase("range"); },
       json::DecodingErrorKind::keyNotFound},
      {"no beacon object", [](json::Value& e) { e.erase("beacon"); },
       json::DecodingErrorKind::keyNotFound},
      {"bad uuid", [](json::Value& e) { e["beacon"]["proximityUuid"] = "f7826da6-4fa2"; },
       json::DecodingErrorKind::dataCorrupted},
      {"null major", [](json::Value& e) { e["beacon"]["major"] = nullptr; },
       json::DecodingErrorKind::valueNotFound},
  };
  for (const auto& c : cases) {
    auto element = beaconElement();
    c.change(element);
    const auto beacon = decodeAs<Beacon>(element);
    ASSERT_FALSE(beacon) << c.what;
    EXPECT_EQ(beacon.error().kind, c.error) << c.what << ": " << beacon.error().description();
  }
}

// Gives json::decodeValue a root type to build, so that the list coding, which reads an array from
// a named key of an object, can be tested on its own.
struct FeatureList {
  std::vector<GeoFeature> features;
  static FeatureList decode(const json::Decoder& decoder) {
    return FeatureList{GeoFeatureCoding::decodeFromContainer(decoder.keyed(), "geofeatures")};
  }
};

TEST(GeoFeatureTest, ListKeepsMixedOrderAndNeedsType) {
  json::Value holder = json::Value::object();
  holder["geofeatures"] = json::Value::array(
      {beaconElement("b1"), circleFenceElement("f1"), beaconElement("b2"), beaconElement("b2")});
  const auto list = json::decodeValue<FeatureList>(holder);
  ASSERT_TRUE(list) << list.error().description();
  // Both elements with the identifier "b2" are kept, although fences with equal identifiers
  // compare equal: the list keeps what it is given and does not remove duplicates.
  ASSERT_EQ(list->features.size(), 4u);
  EXPECT_EQ(list->features[0].type(), GeoFeatureType::beacon);
  EXPECT_EQ(list->features[1].type(), GeoFeatureType::fence);
  EXPECT_EQ(list->features[2].type(), GeoFeatureType::beacon);
  EXPECT_EQ(list->features[1].geoFeatureId(), "f1");
  // fence() and beacon() return a pointer that is null for the other kind, so a caller can test it
  // instead of comparing type() first.
  EXPECT_NE(list->features[1].fence(), nullptr);
  EXPECT_EQ(list->features[1].beacon(), nullptr);
  EXPECT_EQ(list->features[3].geoFeatureId(), "b2");

  // An encoded beacon has no "type", so the list refuses it.
  const auto beacon = json::decodeValue<Beacon>(beaconElement()).value();
  holder["geofeatures"] = json::Value::array({beacon.encode()});
  const auto untyped = json::decodeValue<FeatureList>(holder);
  ASSERT_FALSE(untyped);
  EXPECT_EQ(untyped.error().kind, json::DecodingErrorKind::keyNotFound);

  struct Case {
    json::Value element;
    json::DecodingErrorKind error;
  };
  auto fenceCased = circleFenceElement();
  fenceCased["type"] = "Fence";
  auto numericType = circleFenceElement();
  numericType["type"] = 1;
  const Case cases[] = {
      {nullptr, json::DecodingErrorKind::valueNotFound},
      {"fence", json::DecodingErrorKind::typeMismatch},
      {fenceCased, json::DecodingErrorKind::dataCorrupted},
      {numericType, json::DecodingErrorKind::typeMismatch},
  };
  for (const auto& c : cases) {
    // The faulty element follows a good one, which shows that a single bad element fails the whole
    // list instead of being skipped. The error kind separates a null element, an element that is
    // no object, an unknown type text and a type that is no text.
    holder["geofeatures"] = json::Value::array({circleFenceElement(), c.element});
    const auto decoded = json::decodeValue<FeatureList>(holder);
    ASSERT_FALSE(decoded) << c.element.dump();
    EXPECT_EQ(decoded.error().kind, c.error) << decoded.error().description();
  }
}

}  // namespace
}  // namespace zanthe
