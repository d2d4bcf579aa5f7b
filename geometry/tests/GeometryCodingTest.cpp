/*
 * Runs GeoJSON-like text through the decoder into shapes and back, and compares shapes, exact
 * output text and typed errors. Most cases go through Geometry, which picks the shape from "type";
 * Holder puts the same value one key deeper, so that the error paths have a root to start from.
 * The polygon cases hold the two directions together: a ring is written closed and read back
 * without its closing vertex. A bounding box has its own keys and encoder, and is refused by the
 * geometry encoder.
 */
#include "geometry/GeometryCoding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Json.hpp"

namespace zanthe {
namespace {

using json::DecodingErrorKind;

// A failure comes back as a value in the expected, so a caller must test has_value() before it
// dereferences the result.
std::expected<Geometry, json::DecodingError> decodeGeometry(std::string_view text) {
  return json::decode<Geometry>(text);
}

// A record holding a geometry under its own key, as fences and pages do.
struct Holder {
  // Decoding goes through the key "geometry", so each error inside the shape carries that key at
  // the front of its coding path.
  Geometry geometry;
  static Holder decode(const json::Decoder& d) {
    return Holder{GeometryCoding::decodeFromContainer(d.keyed(), "geometry")};
  }
};

// Precondition: g holds a Polygon, since the result of getIf is dereferenced unchecked. The
// vertices are copied into a vector of their own, which compares directly with an expected list.
std::vector<GeoPoint> vertices(const Geometry& g) {
  const auto points = g.getIf<Polygon>()->points();
  return {points.begin(), points.end()};
}

TEST(GeometryCodingTest, DecodesEachKind) {
  // The third number of a position is accepted and dropped: [10, 50, 120] gives longitude 10,
  // latitude 50.
  const auto point = decodeGeometry(R"({"type": "Point", "coordinates": [10, 50, 120]})");
  ASSERT_TRUE(point.has_value());
  EXPECT_EQ(*point->getIf<GeoPoint>(), GeoPoint(10, 50));

  // Coordinates of a line are a list of lines, one level deeper than a plain list of positions.
  // Only the first two positions count, so the end is (1, 0) and not (2, 0).
  const auto line =
      decodeGeometry(R"({"type": "LineString", "coordinates": [[[0, 0], [1, 0], [2, 0]]]})");
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->getIf<GeoLine>()->start(), GeoPoint(0, 0));
  EXPECT_EQ(line->getIf<GeoLine>()->end(), GeoPoint(1, 0));

  // Keys may come in any order, and the unknown key "x" is ignored.
  const auto circle =
      decodeGeometry(R"({"radius": 100, "type": "Circle", "coordinates": [10, 50], "x": true})");
  ASSERT_TRUE(circle.has_value());
  EXPECT_EQ(*circle->getIf<GeoCircle>(), GeoCircle(GeoPoint(10, 50), 100));
}

TEST(GeometryCodingTest, PolygonRoundTripsWithoutGrowing) {
  // Only the first ring is kept. Its five positions become four vertices, because the last repeats
  // the first and is dropped.
  const auto decoded = decodeGeometry(
      R"({"type": "Polygon", "coordinates": [[[0, 0], [0, 1], [1, 1], [1, 0], [0, 0]],
                                              [[0.2, 0.2], [0.3, 0.2], [0.3, 0.3]]]})");
  ASSERT_TRUE(decoded.has_value());
  const std::vector<GeoPoint> square{GeoPoint(0, 0), GeoPoint(0, 1), GeoPoint(1, 1),
                                     GeoPoint(1, 0)};
  EXPECT_EQ(vertices(*decoded), square);
  // The centre shows that the closing vertex is gone: four vertices average (0+0+1+1)/4 = 0.5,
  // while five would give 2/5 = 0.4.
  EXPECT_EQ(decoded->centre(), GeoPoint(0.5, 0.5));

  const std::string text = json::encodeText(json::encode(*decoded));
  EXPECT_EQ(
      text,
      R"({"type":"Polygon","coordinates":[[[0.0,0.0],[0.0,1.0],[1.0,1.0],[1.0,0.0],[0.0,0.0]]]})");
  Geometry again = *decoded;
  // Each encoding adds the closing position and each decoding must take it off again. Otherwise
  // the square would gain a vertex per pass and have seven after three.
  for (int i = 0; i < 3; ++i) again = decodeGeometry(json::encodeText(json::encode(again))).value();
  EXPECT_EQ(vertices(again), square);

  // An open ring is read as given and written closed.
  const auto open =
      decodeGeometry(R"({"type": "Polygon", "coordinates": [[[0, 0], [1, 0], [1, 1]]]})");
  EXPECT_EQ(json::encodeText(json::encode(*open)),
            R"({"type":"Polygon","coordinates":[[[0.0,0.0],[1.0,0.0],[1.0,1.0],[0.0,0.0]]]})");

  // An empty polygon must survive as well, although an empty coordinates array is refused in the
  // table of malformed texts below. The encoder therefore has to write something other than [] for
  // it.
  const Geometry empty = Polygon({});
  const auto emptyAgain = decodeGeometry(json::encodeText(json::encode(empty)));
  ASSERT_TRUE(emptyAgain.has_value());
  EXPECT_TRUE(emptyAgain->getIf<Polygon>()->points().empty());
}

TEST(GeometryCodingTest, EncodesEachKindTypeFirst) {
  // The comparison is on text, so the order of keys and the form of numbers both count: "type"
  // leads, "radius" follows the coordinates, and a whole number such as 150 is written as 150.0.
  EXPECT_EQ(json::encodeText(GeoPoint(10.5, 50.25).encode()),
            R"({"type":"Point","coordinates":[10.5,50.25]})");
  EXPECT_EQ(json::encodeText(GeoLine(GeoPoint(10.5, 50.25), GeoPoint(10.6, 50.3)).encode()),
            R"({"type":"LineString","coordinates":[[[10.5,50.25],[10.6,50.3]]]})");
  EXPECT_EQ(json::encodeText(GeoCircle(GeoPoint(10.5, 50.25), 150).encode()),
            R"({"type":"Circle","coordinates":[10.5,50.25],"radius":150.0})");
  // The encoder's value is decoded again directly, without passing through text, so both container
  // functions have to agree on the key and the layout.
  json::KeyedEncoder out;
  GeometryCoding::encodeToContainer(GeoPoint(1, 2), out, "geometry");
  EXPECT_EQ(json::encodeText(out.value()),
            R"({"geometry":{"type":"Point","coordinates":[1.0,2.0]}})");
  const auto holder = json::decodeValue<Holder>(out.value());
  ASSERT_TRUE(holder.has_value());
  EXPECT_EQ(*holder->geometry.getIf<GeoPoint>(), GeoPoint(1, 2));
}

TEST(GeometryCodingTest, MalformedGeometriesFailWithTypedErrors) {
  // Every text is wrapped in Holder's key, except the last, which lacks it. The type name is
  // matched with its case, so "point" is unsupported. A line given as [[0, 0], [1, 0]] is one
  // level too shallow: the decoder wants a position at Index 0, Index 0 and meets the number 0.
  const struct {
    const char* text;
    DecodingErrorKind kind;
    // Keys from the root down to the failing value. A missing key stops at the container that
    // lacks it, so a circle without a radius reports {"geometry"}, while a null radius reports
    // {"geometry", "radius"}.
    std::vector<std::string> path;
    const char* message;  // empty: not checked
  } cases[] = {
      {R"({"geometry": {"type": "point", "coordinates": [1, 2]}})",
       DecodingErrorKind::dataCorrupted,
       {"geometry"},
       "Unsupported geometry type point"},
      {R"({"geometry": {"type": "MultiPolygon", "coordinates": []}})",
       DecodingErrorKind::dataCorrupted,
       {"geometry"},
       "Unsupported geometry type MultiPolygon"},
      {R"({"geometry": {"coordinates": [1, 2]}})",
       DecodingErrorKind::keyNotFound,
       {"geometry"},
       ""},
      {R"({"geometry": {"type": "Point", "coordinates": [10]}})",
       DecodingErrorKind::dataCorrupted,
       {"geometry", "coordinates"},
       ""},
      {R"({"geometry": {"type": "Point", "coordinates": ["10", 5]}})",
       DecodingErrorKind::typeMismatch,
       {"geometry", "coordinates", "Index 0"},
       ""},
      {R"({"geometry": {"type": "LineString", "coordinates": [[0, 0], [1, 0]]}})",
       DecodingErrorKind::typeMismatch,
       {"geometry", "coordinates", "Index 0", "Index 0"},
       ""},
      {R"({"geometry": {"type": "LineString", "coordinates": [[[0, 0]]]}})",
       DecodingErrorKind::dataCorrupted,
       {"geometry", "coordinates"},
       ""},
      {R"({"geometry": {"type": "Polygon", "coordinates": []}})",
       DecodingErrorKind::dataCorrupted,
       {"geometry", "coordinates"},
       ""},
      {R"({"geometry": {"type": "Polygon", "coordinates": [[[0, 0], [1]]]}})",
       DecodingErrorKind::dataCorrupted,
       {"geometry", "coordinates"},
       ""},
      {R"({"geometry": {"type": "Circle", "coordinates": [10, 50]}})",
       DecodingErrorKind::keyNotFound,
       {"geometry"},
       ""},
      {R"({"geometry": {"type": "Circle", "coordinates": [10, 50], "radius": null}})",
       DecodingErrorKind::valueNotFound,
       {"geometry", "radius"},
       ""},
      {R"({"geometry": [1, 2]})", DecodingErrorKind::typeMismatch, {"geometry"}, ""},
      {R"({})", DecodingErrorKind::keyNotFound, {}, ""},
  };
  for (const auto& c : cases) {
    const auto result = json::decode<Holder>(c.text);
    // This has to stop the test, because error() may not be called on a result that holds a value.
    ASSERT_FALSE(result.has_value()) << c.text;
    EXPECT_EQ(result.error().kind, c.kind) << c.text << ": " << result.error().description();
    EXPECT_EQ(result.error().codingPath, c.path) << c.text << ": " << result.error().description();
    // The message is never null, so its first character tells whether there is one to compare.
    if (*c.message) {
      EXPECT_EQ(result.error().message, c.message) << c.text;
    }
  }
}

TEST(GeometryCodingTest, PerTypeDecodingIgnoresType) {
  // A caller that names the shape type has already made the choice that "type" makes for Geometry,
  // so the same text decodes as a GeoPoint and fails as a Geometry.
  const auto point = json::decode<GeoPoint>(R"({"coordinates": [3, 4]})");
  ASSERT_TRUE(point.has_value());
  EXPECT_EQ(*point, GeoPoint(3, 4));
  EXPECT_FALSE(decodeGeometry(R"({"coordinates": [3, 4]})").has_value());
}

TEST(GeometryCodingTest, BoundingBoxHasItsOwnKeys) {
  const BoundingBox box(GeoPoint(11, 21), GeoPoint(10, 20));
  EXPECT_EQ(box.toGeoJson(), R"({"northEast":{"type":"Point","coordinates":[11.0,21.0]},)"
                             R"("southWest":{"type":"Point","coordinates":[10.0,20.0]}})");
  // The corners are kept as given, even with the north-east one below and left of the other.
  // Decoding neither sorts nor refuses them.
  const auto swapped = json::decode<BoundingBox>(
      R"({"northEast": {"coordinates": [10, 20]}, "southWest": {"coordinates": [11, 21]}})");
  ASSERT_TRUE(swapped.has_value());
  EXPECT_EQ(swapped->northEast(), GeoPoint(10, 20));
  EXPECT_EQ(swapped->southWest(), GeoPoint(11, 21));
  const auto missing = json::decode<BoundingBox>(R"({"northEast": {"coordinates": [10, 20]}})");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, DecodingErrorKind::keyNotFound);
  EXPECT_EQ(GeoLine(GeoPoint(0, 0), GeoPoint(1, 1)).toGeoJson(),
            R"({"type":"LineString","coordinates":[[[0.0,0.0],[1.0,1.0]]]})");
}

TEST(GeometryCodingDeathTest, BoxesHaveNoGeometryForm) {
  const Geometry box = BoundingBox(GeoPoint(1, 1), GeoPoint(0, 0));
  // A Geometry can hold a box but cannot be encoded while it does: the process ends with this
  // message. The expected text is a regular expression, hence the escaped parenthesis.
  EXPECT_DEATH(GeometryCoding::encode(box), "Unsupported geometry type BoundingBox\\(northEast:");
}

}  // namespace
}  // namespace zanthe
