/*
 * Checks the map projection's scale, the meeting rule of rectangles, and the anchor and bounds
 * that an overlay derives from its shape. Expected rectangles are built with the same projection
 * functions, MapPointForCoordinate and MapPointsPerMeterAtLatitude, so the shape tests rely on
 * those being right. The last test passes an empty shape through the renderer and looks at what
 * reached the recording context.
 */
#include "platform/MapGeometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/MapShape.hpp"
#include "platform/MapShapeRenderer.hpp"
#include "testing/RecordingMapDrawingContext.hpp"

namespace zanthe {
namespace {

TEST(MapGeometryTest, PointsPerMetreFollowTheParallel) {
  // A degree of longitude at the equator is 1/360 of the map's width.
  const double metresPerDegree = 2 * std::numbers::pi * kLocationEarthRadiusMeters / 360;
  EXPECT_NEAR(MapPointsPerMeterAtLatitude(0) * metresPerDegree, kMapSizeWorld / 360, 1e-6);
  // The parallel at 60 degrees is half as long, so each metre spans twice the points.
  EXPECT_NEAR(MapPointsPerMeterAtLatitude(60), 2 * MapPointsPerMeterAtLatitude(0), 1e-9);
  EXPECT_DOUBLE_EQ(MapPointsPerMeterAtLatitude(-60), MapPointsPerMeterAtLatitude(60));
}

TEST(MapGeometryTest, RectanglesMeetOnAreaOrEdge) {
  // Covers 100 to 150 on both axes. Touching at 150 counts as meeting, while ending at 99 or
  // starting at 151 does not.
  const MapRect tile{{100, 100}, {50, 50}};
  struct Case {
    const char* name;
    MapRect other;
    bool meets;
  } const cases[] = {
      {"inside", {{110, 110}, {5, 5}}, true},
      {"overlapping", {{140, 140}, {50, 50}}, true},
      {"sharing an edge", {{150, 100}, {10, 10}}, true},
      {"a point on a corner", {{150, 150}, {0, 0}}, true},
      {"left of it", {{0, 100}, {99, 50}}, false},
      {"below it", {{100, 151}, {50, 50}}, false},
      {"negative size", {{200, 200}, {-100, -100}}, false},
      {"null", kMapRectNull, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tile.intersects(c.other), c.meets);
    // The relation must hold both ways round, also when the other rectangle is null or has a
    // negative size.
    EXPECT_EQ(c.other.intersects(tile), c.meets);
  }
  EXPECT_TRUE(kMapRectNull.isNull());
  EXPECT_FALSE(tile.isNull());
}

struct ShapeCase {
  const char* name;
  MapShape shape;
  LocationCoordinate2D coordinate;
  MapRect rect;
};

// Map y grows towards the south, so the north-west corner is the origin and the size comes out
// positive. Swapped corners would give a negative size.
MapRect between(LocationCoordinate2D northWest, LocationCoordinate2D southEast) {
  const MapPoint a = MapPointForCoordinate(northWest), b = MapPointForCoordinate(southEast);
  return {a, {b.x - a.x, b.y - a.y}};
}

TEST(MapShapeTest, AnchorAndBoundingRectangle) {
  const LocationCoordinate2D c{60.0, 10.0};
  const MapPoint p = MapPointForCoordinate(c);
  // Metres are scaled at the circle's own latitude: at 60 degrees the circle covers twice the map
  // width it would at the equator.
  const double hundredMetres = 100 * MapPointsPerMeterAtLatitude(60.0);
  // A negative or NaN radius counts as 0 and leaves an empty rectangle at the centre, which is not
  // the null rectangle. The polyline's anchor lies midway in degrees: latitudes 51.0 and 51.3 give
  // 51.15, longitudes -0.2 and 0.4 give 0.1.
  const ShapeCase cases[] = {
      {"circle",
       MapCircle{c, 100},
       c,
       {{p.x - hundredMetres, p.y - hundredMetres}, {2 * hundredMetres, 2 * hundredMetres}}},
      {"circle of negative radius", MapCircle{c, -1}, c, {p, {0, 0}}},
      {"circle of NaN radius", MapCircle{c, std::nan("")}, c, {p, {0, 0}}},
      {"polygon",
       MapPolygon{{{50.0, 8.0}, {50.2, 8.0}, {50.2, 8.4}, {50.0, 8.4}}},
       {50.1, 8.2},
       between({50.2, 8.0}, {50.0, 8.4})},
      {"polyline",
       MapPolyline{{{51.0, -0.2}, {51.3, 0.4}}},
       {51.15, 0.1},
       between({51.3, -0.2}, {51.0, 0.4})},
      {"empty polygon", MapPolygon{}, kLocationCoordinate2DInvalid, kMapRectNull},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const MapShapeOverlay overlay(t.shape);
    // Also runs for the empty polygon, so the invalid coordinate must not hold NaN, which is near
    // nothing.
    EXPECT_NEAR(overlay.coordinate().latitude, t.coordinate.latitude, 1e-9);
    EXPECT_NEAR(overlay.coordinate().longitude, t.coordinate.longitude, 1e-9);
    const MapRect rect = overlay.boundingMapRect();
    // Null is a state of its own, tested by isNull() alone and not by comparing fields.
    if (t.rect.isNull()) {
      EXPECT_TRUE(rect.isNull());
      continue;
    }
    EXPECT_NEAR(rect.origin.x, t.rect.origin.x, 1e-6);
    EXPECT_NEAR(rect.origin.y, t.rect.origin.y, 1e-6);
    EXPECT_NEAR(rect.size.width, t.rect.size.width, 1e-6);
    EXPECT_NEAR(rect.size.height, t.rect.size.height, 1e-6);
  }
}

TEST(MapShapeRendererTest, EmptyShapeDrawsNothing) {
  const auto overlay = std::make_shared<const MapShapeOverlay>(MapPolyline{});
  MapShapeRenderer renderer(overlay);
  RecordingMapDrawingContext context;
  // The whole world is asked for, so clipping cannot be the reason that nothing is drawn.
  renderer.drawMapRect({{0, 0}, {kMapSizeWorld, kMapSizeWorld}}, 1, context);
  EXPECT_TRUE(context.draws.empty());
}

}  // namespace
}  // namespace zanthe
