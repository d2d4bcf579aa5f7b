/*
 * Checks the map overlays of fences and beacons in three steps: where an overlay lies, what its
 * renderer draws, and which renderer the factory chooses, caches and tints. Placement, outline
 * drawing and renderer choice are tables of cases, each with a function that builds its object
 * when the test runs. Drawing goes into a recording context, so the tests compare kinds, colours,
 * widths and rectangles instead of pixels. Expected rectangles are given in degrees or metres and
 * go through the map's own projection functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "legacy/rules/QLBeaconInfo.hpp"
#include "legacy/rules/QLFenceInfo.hpp"
#include "legacy/rules/geometry/QLBoundingBox.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"
#include "legacy/rules/map_overlays/QLBeaconInfoIconOverlay.hpp"
#include "legacy/rules/map_overlays/QLBeaconInfoRangeOverlay.hpp"
#include "legacy/rules/map_overlays/QLBeaconRangeOverlayRenderer.hpp"
#include "legacy/rules/map_overlays/QLFenceInfoRangeOverlay.hpp"
#include "legacy/rules/map_overlays/QLGeometryRendererFactory.hpp"
#include "legacy/rules/map_overlays/QLSpatialObjectIconOverlayRenderer.hpp"
#include "legacy/rules/map_overlays/QLZantheOverlayRendererFactory.hpp"
#include "testing/RecordingMapDrawingContext.hpp"

namespace zanthe {
namespace {

using Kind = RecordedMapDraw::Kind;

// Metres along a meridian for 0.001 degrees on the rule shapes' sphere: a circle of this radius
// at latitude 60 spans 0.001 degrees north and south and 0.002 degrees east and west.
constexpr double kMilliDegree = 6371000.0 * M_PI / 180.0 / 1000.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Latitude first, while QLPoint(10.0, 60.0) names the same place with the longitude first.
constexpr LocationCoordinate2D kDoor{60.0, 10.0};
const std::string kUuid = "F7826DA6-4FA2-4E98-8024-BC5B71E0893E";

// A null shape is allowed and gives the record of a fence without geometry.
std::shared_ptr<const QLFenceInfo> fence(std::shared_ptr<const QLGeometry> shape,
                                         std::string id = "f-1") {
  return std::make_shared<const QLFenceInfo>(std::move(id), "Depot", 1, std::move(shape));
}

// Each call makes a new record, so two calls with the same id give equal but distinct objects; the
// tint test depends on that.
std::shared_ptr<const QLBeaconInfo> beacon(std::string id = "b-1") {
  return std::make_shared<const QLBeaconInfo>(std::move(id), "Door", kUuid, 1, 7);
}

// The map rectangle from the north-west corner to the south-east corner of a box.
MapRect rectOfBox(double north, double west, double south, double east) {
  const MapPoint nw = MapPointForCoordinate({north, west});
  const MapPoint se = MapPointForCoordinate({south, east});
  // Map y grows to the south, so south-east less north-west gives a positive size. With equal
  // corners the rectangle has no size but still has a place.
  return {nw, {se.x - nw.x, se.y - nw.y}};
}

// `tolerance` in map points; a metre is about 3 of them at latitude 60.
void expectRectNear(const MapRect& actual, const MapRect& expected, double tolerance = 1e-3) {
  // A null rectangle stands for no place, so it is recognised by isNull() and its numbers are not
  // compared.
  if (expected.isNull()) {
    EXPECT_TRUE(actual.isNull());
    return;
  }
  EXPECT_NEAR(actual.origin.x, expected.origin.x, tolerance);
  EXPECT_NEAR(actual.origin.y, expected.origin.y, tolerance);
  EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
  EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

void expectCoordinateNear(const LocationCoordinate2D& actual,
                          const LocationCoordinate2D& expected) {
  // A billionth of a degree of latitude is about a tenth of a millimetre; this only leaves room
  // for rounding.
  EXPECT_NEAR(actual.latitude, expected.latitude, 1e-9);
  EXPECT_NEAR(actual.longitude, expected.longitude, 1e-9);
}

// The overlay is a function, so it is built inside the running test and not while the cases are
// registered. An invalid coordinate or a null rectangle in a case means that the overlay must have
// none.
struct PlacementCase {
  const char* name;
  std::function<std::shared_ptr<const MapOverlay>()> overlay;
  LocationCoordinate2D coordinate;
  MapRect rect;
};

class OverlayPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(OverlayPlacementTest, AnchorAndBoundingRectangle) {
  const auto overlay = GetParam().overlay();
  const LocationCoordinate2D coordinate = overlay->coordinate();
  // Any invalid coordinate passes here; its numbers do not matter.
  if (GetParam().coordinate == kLocationCoordinate2DInvalid) {
    EXPECT_FALSE(coordinate.isValid());
  } else {
    expectCoordinateNear(coordinate, GetParam().coordinate);
  }
  expectRectNear(overlay->boundingMapRect(), GetParam().rect);
}

INSTANTIATE_TEST_SUITE_P(
    Fences, OverlayPlacementTest,
    ::testing::Values(
        PlacementCase{"Circle",
                      [] {
                        return std::make_shared<const QLFenceInfoRangeOverlay>(
                            fence(std::make_shared<QLCircle>(QLPoint(10.0, 60.0), kMilliDegree)));
                      },
                      kDoor, rectOfBox(60.001, 9.998, 59.999, 10.002)},
        PlacementCase{"Polygon",
                      [] {
                        // The mean of the four corners is 50.1, 8.15, which here is also the
                        // middle of the box.
                        return std::make_shared<const QLFenceInfoRangeOverlay>(
                            fence(std::make_shared<QLPolygon>(
                                std::vector<QLPoint>{QLPoint(8.0, 50.0), QLPoint(8.3, 50.0),
                                                     QLPoint(8.3, 50.2), QLPoint(8.0, 50.2)})));
                      },
                      {50.1, 8.15},
                      rectOfBox(50.2, 8.0, 50.0, 8.3)},
        // The anchor is the mean of the vertices, not the middle of the box.
        PlacementCase{"Line",
                      [] {
                        // Only the latitude tells the two apart: the mean is (51.5 + 51.5 + 51.6)
                        // / 3 = 51.533, the middle of the box 51.55. The longitude is -0.1 either
                        // way.
                        return std::make_shared<const QLFenceInfoRangeOverlay>(
                            fence(std::make_shared<QLLineString>(std::vector<QLPoint>{
                                QLPoint(-0.3, 51.5), QLPoint(-0.1, 51.5), QLPoint(0.1, 51.6)})));
                      },
                      {51.5 + 0.1 / 3, -0.1},
                      rectOfBox(51.6, -0.3, 51.5, 0.1)},
        PlacementCase{"Box",
                      [] {
                        // The arguments are north, west, south, east, in the same order as
                        // rectOfBox takes them.
                        return std::make_shared<const QLFenceInfoRangeOverlay>(
                            fence(std::make_shared<QLBoundingBox>(51.0, 9.0, 50.0, 10.0)));
                      },
                      {50.5, 9.5},
                      rectOfBox(51.0, 9.0, 50.0, 10.0)},
        PlacementCase{"Point",
                      [] {
                        // A point has an anchor and a rectangle without size, unlike the cases
                        // below, which have no place at all.
                        return std::make_shared<const QLFenceInfoRangeOverlay>(
                            fence(std::make_shared<QLPoint>(10.0, 60.0)));
                      },
                      kDoor, rectOfBox(60.0, 10.0, 60.0, 10.0)},
        PlacementCase{
            "NoShape",
            [] { return std::make_shared<const QLFenceInfoRangeOverlay>(fence(nullptr)); },
            kLocationCoordinate2DInvalid, kMapRectNull},
        PlacementCase{"NoRecord",
                      [] { return std::make_shared<const QLFenceInfoRangeOverlay>(nullptr); },
                      kLocationCoordinate2DInvalid, kMapRectNull}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Beacons, OverlayPlacementTest,
    ::testing::Values(PlacementCase{"Range",
                                    [] {
                                      return std::make_shared<const QLBeaconInfoRangeOverlay>(
                                          beacon(), kDoor, kMilliDegree);
                                    },
                                    kDoor, rectOfBox(60.001, 9.998, 59.999, 10.002)},
                      PlacementCase{"NegativeRangeIsThePoint",
                                    [] {
                                      // A range below zero counts as zero: the overlay keeps its
                                      // anchor and shrinks to it.
                                      return std::make_shared<const QLBeaconInfoRangeOverlay>(
                                          beacon(), kDoor, -5.0);
                                    },
                                    kDoor, rectOfBox(60.0, 10.0, 60.0, 10.0)},
                      PlacementCase{"NaNRangeIsThePoint",
                                    [] {
                                      // NaN needs a case of its own because every ordered
                                      // comparison with it is false, so a plain test for a
                                      // negative range would let it through.
                                      return std::make_shared<const QLBeaconInfoRangeOverlay>(
                                          beacon(), kDoor, kNaN);
                                    },
                                    kDoor, rectOfBox(60.0, 10.0, 60.0, 10.0)},
                      PlacementCase{"RangeNowhere",
                                    [] {
                                      // Without a position the 30 m range counts for nothing and
                                      // the rectangle is null.
                                      return std::make_shared<const QLBeaconInfoRangeOverlay>(
                                          beacon(), kLocationCoordinate2DInvalid, 30.0);
                                    },
                                    kLocationCoordinate2DInvalid, kMapRectNull}),
    [](const auto& info) { return std::string(info.param.name); });

// An image of 40 x 20 pixels at 0.5 m a pixel covers 20 m x 10 m of ground around its anchor.
MapRect iconRect(LocationCoordinate2D at, double widthMetres, double heightMetres) {
  const MapPoint center = MapPointForCoordinate(at);
  // The scale is taken at the anchor's latitude, since a metre covers more map points the further
  // it lies from the equator.
  const double perMetre = MapPointsPerMeterAtLatitude(at.latitude);
  // Half the size goes to each side, so the anchor is the middle of the image and not a corner.
  return {{center.x - widthMetres * perMetre / 2, center.y - heightMetres * perMetre / 2},
          {widthMetres * perMetre, heightMetres * perMetre}};
}

const MapImage kPin{"pin", 40, 20};

INSTANTIATE_TEST_SUITE_P(
    Icons, OverlayPlacementTest,
    ::testing::Values(PlacementCase{"AtTheCentreOfAFence",
                                    [] {
                                      // The icon gets no coordinate and takes the fence's own
                                      // anchor, the middle of its box.
                                      return std::make_shared<const QLSpatialObjectIconOverlay>(
                                          fence(std::make_shared<QLBoundingBox>(51.0, 9.0, 50.0,
                                                                                10.0)),
                                          kPin, 0.5);
                                    },
                                    {50.5, 9.5},
                                    iconRect({50.5, 9.5}, 20, 10)},
                      PlacementCase{"BeaconWhereGiven",
                                    [] {
                                      return std::make_shared<const QLBeaconInfoIconOverlay>(
                                          beacon(), kDoor, kPin, 0.5);
                                    },
                                    kDoor, iconRect(kDoor, 20, 10)},
                      PlacementCase{"BeaconWithoutACoordinate",
                                    [] {
                                      // The beacon's record brings no coordinate and this overlay
                                      // class is not given one, so the icon has no place. The
                                      // class in the case above takes the coordinate as an
                                      // argument.
                                      return std::make_shared<const QLSpatialObjectIconOverlay>(
                                          beacon(), kPin, 0.5);
                                    },
                                    kLocationCoordinate2DInvalid, kMapRectNull},
                      PlacementCase{"NaNScaleIsThePoint",
                                    [] {
                                      // A scale that is not a number leaves the anchor valid and
                                      // the rectangle without size.
                                      return std::make_shared<const QLBeaconInfoIconOverlay>(
                                          beacon(), kDoor, kPin, kNaN);
                                    },
                                    kDoor, iconRect(kDoor, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

// A tile over the whole world, and one far from every shape of these tests.
constexpr MapRect kWorld{{0, 0}, {kMapSizeWorld, kMapSizeWorld}};
// The north-west corner of the world map, while all the shapes here lie in Europe.
constexpr MapRect kFarAway{{0, 0}, {1000, 1000}};
constexpr double kZoom = 0.25;  // screen points per map point

// The kinds are listed in drawing order, the fill before the outline. pathPoints is read for paths
// only, so ellipses leave it at 0.
struct ShapeDrawCase {
  const char* name;
  std::function<std::shared_ptr<const QLGeometry>()> shape;
  std::vector<Kind> kinds;
  std::size_t pathPoints;
};

class GeometryRendererDrawTest : public ::testing::TestWithParam<ShapeDrawCase> {};

TEST_P(GeometryRendererDrawTest, DrawsTheOutlineInTheFactorysStyle) {
  const MapColor fill = MapColor::rgba(0, 1, 0, 0.3), stroke = MapColor::rgba(0, 0.5, 0, 1);
  // None of these values is left to the factory's defaults, so a renderer that ignored the style
  // would be noticed.
  const QLGeometryRendererFactory style(fill, stroke, 3.0, 0.8);
  const auto info = fence(GetParam().shape());
  const auto overlay = std::make_shared<const QLFenceInfoRangeOverlay>(info);
  // The geometry is dereferenced, so each case of this table needs a shape. A point does not
  // belong here either, as the factory gives it no renderer.
  const auto renderer = style.rendererForGeometry(*info->geometry(), overlay);
  ASSERT_NE(renderer, nullptr);
  // The renderer must carry the overlay handed in, since the map matches the two.
  EXPECT_EQ(renderer->overlay(), overlay);

  RecordingMapDrawingContext context;
  renderer->drawMapRect(kWorld, kZoom, context);
  // Stops the test on a mismatch, so the loop below can pair each draw with what the case expects.
  ASSERT_EQ(context.kinds(), GetParam().kinds);
  for (const auto& draw : context.draws) {
    const bool filled = draw.kind == Kind::fillPath || draw.kind == Kind::fillEllipse;
    EXPECT_EQ(draw.color, filled ? fill : stroke);
    // The width is meant in screen points and the context works in map points: 3.0 / 0.25 = 12.
    // The line so looks equally thick at every zoom.
    EXPECT_DOUBLE_EQ(draw.lineWidth, 3.0 / kZoom);
    EXPECT_DOUBLE_EQ(draw.alpha, 0.8);
    if (draw.kind == Kind::fillEllipse || draw.kind == Kind::strokeEllipse) {
      // The platform's circle and the rule circle's box agree to far less than a metre.
      expectRectNear(draw.rect, overlay->boundingMapRect(), 1.0);
    } else {
      EXPECT_EQ(draw.path.points.size(), GetParam().pathPoints);
      // A polygon's outline is closed like its fill, so its stroke must be closed too. The line's
      // case begins with strokePath, so there the path must stay open.
      EXPECT_EQ(draw.path.closed, filled || GetParam().kinds.front() == Kind::fillPath);
    }
  }

  // A tile that the shape does not touch gets no draw calls at all.
  RecordingMapDrawingContext elsewhere;
  renderer->drawMapRect(kFarAway, kZoom, elsewhere);
  EXPECT_TRUE(elsewhere.draws.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, GeometryRendererDrawTest,
    ::testing::Values(
        ShapeDrawCase{"Circle",
                      [] { return std::make_shared<QLCircle>(QLPoint(10.0, 60.0), 500.0); },
                      {Kind::fillEllipse, Kind::strokeEllipse},
                      0},
        ShapeDrawCase{"Polygon",
                      [] {
                        // Three vertices give three path points: the path is marked as closed
                        // instead of repeating its first point.
                        return std::make_shared<QLPolygon>(std::vector<QLPoint>{
                            QLPoint(8.0, 50.0), QLPoint(8.3, 50.0), QLPoint(8.3, 50.2)});
                      },
                      {Kind::fillPath, Kind::strokePath},
                      3},
        ShapeDrawCase{"BoxByItsCorners",
                      [] { return std::make_shared<QLBoundingBox>(51.0, 9.0, 50.0, 10.0); },
                      {Kind::fillPath, Kind::strokePath},
                      4},
        ShapeDrawCase{"LineStrokedOnly",
                      [] {
                        // A line encloses nothing, so there is no fill and its path has just its
                        // two points.
                        return std::make_shared<QLLineString>(
                            std::vector<QLPoint>{QLPoint(-0.3, 51.5), QLPoint(0.1, 51.6)});
                      },
                      {Kind::strokePath},
                      2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GeometryRendererFactoryTest, PointsHaveNoOutlineAndShapesOwnOverlay) {
  const QLGeometryRendererFactory style;
  // A point has nothing to outline, and the factory says so with null, which callers have to
  // expect.
  EXPECT_EQ(style.rendererForGeometry(QLPoint(10.0, 60.0)), nullptr);

  const QLCircle circle(QLPoint(10.0, 60.0), 50.0);
  // Called without an overlay, the factory makes a shape overlay of its own for the renderer.
  const auto renderer = style.rendererForGeometry(circle);
  ASSERT_NE(renderer, nullptr);
  const auto* own = dynamic_cast<const MapShapeOverlay*>(renderer->overlay().get());
  ASSERT_NE(own, nullptr);
  // The circle arrives with its centre turned to latitude first and its radius still in metres.
  EXPECT_EQ(own->shape(), MapShape(MapCircle{kDoor, 50.0}));
  EXPECT_EQ(renderer->fillColor(), QLGeometryRendererFactory::kDefaultFillColor);
  EXPECT_EQ(renderer->strokeColor(), QLGeometryRendererFactory::kDefaultStrokeColor);
}

TEST(BeaconRangeOverlayRendererTest, DrawsADiscInTheTint) {
  const auto overlay = std::make_shared<const QLBeaconInfoRangeOverlay>(beacon(), kDoor, 30.0);
  QLBeaconRangeOverlayRenderer renderer(overlay);
  EXPECT_EQ(renderer.tintColor(), QLBeaconRangeOverlayRenderer::kDefaultTintColor);
  // An alpha below 1 shows whether the fill scales the tint's alpha or replaces it.
  const MapColor orange = MapColor::rgba(1, 0.5, 0, 0.5);
  renderer.setTintColor(orange);
  renderer.setAlpha(0.7);

  RecordingMapDrawingContext context;
  renderer.drawMapRect(kWorld, kZoom, context);
  ASSERT_EQ(context.kinds(), (std::vector<Kind>{Kind::fillEllipse, Kind::strokeEllipse}));
  // The disc takes a fifth of the tint's alpha, 0.5 * 0.2 = 0.1, while the rim below keeps the
  // full 0.5.
  EXPECT_EQ(context.draws[0].color, orange.withAlpha(0.5 * 0.2));
  EXPECT_EQ(context.draws[1].color, orange);
  for (const auto& draw : context.draws) {
    // Exact equality holds here because the renderer draws into the overlay's own rectangle; the
    // shape renderer above needs a tolerance of one map point.
    EXPECT_EQ(draw.rect, overlay->boundingMapRect());
    EXPECT_DOUBLE_EQ(draw.lineWidth, QLBeaconRangeOverlayRenderer::kStrokeWidth / kZoom);
    // The renderer's alpha reaches the context on its own and is not multiplied into the colours.
    EXPECT_DOUBLE_EQ(draw.alpha, 0.7);
  }

  RecordingMapDrawingContext elsewhere;
  renderer.drawMapRect(kFarAway, kZoom, elsewhere);
  // A renderer whose overlay has no position draws nothing even on a tile over the whole world. It
  // uses the same context as the far tile, so one check covers both.
  QLBeaconRangeOverlayRenderer(std::make_shared<const QLBeaconInfoRangeOverlay>(
                                   beacon(), kLocationCoordinate2DInvalid, 30.0))
      .drawMapRect(kWorld, kZoom, elsewhere);
  EXPECT_TRUE(elsewhere.draws.empty());
}

TEST(SpatialObjectIconOverlayRendererTest, DrawsTheImageOverTheIconsGround) {
  const auto icon = std::make_shared<const QLBeaconInfoIconOverlay>(beacon(), kDoor, kPin, 0.5);
  QLSpatialObjectIconOverlayRenderer renderer(icon);
  renderer.setAlpha(0.5);
  RecordingMapDrawingContext context;
  renderer.drawMapRect(kWorld, kZoom, context);
  // The picture alone is drawn, without any fill or outline round it.
  ASSERT_EQ(context.kinds(), std::vector<Kind>{Kind::image});
  EXPECT_EQ(context.draws[0].image, kPin);
  // The image is stretched over the overlay's rectangle, so its size on the ground follows from
  // pixels and scale and not from the zoom.
  EXPECT_EQ(context.draws[0].rect, icon->boundingMapRect());
  EXPECT_DOUBLE_EQ(context.draws[0].alpha, 0.5);

  // Nothing on a far tile, without a position, or for an image without an area.
  RecordingMapDrawingContext nothing;
  // Three renderers share this context, so a draw from any of them fails the single check at the
  // end.
  renderer.drawMapRect(kFarAway, kZoom, nothing);
  QLSpatialObjectIconOverlayRenderer(
      std::make_shared<const QLSpatialObjectIconOverlay>(beacon(), kPin, 0.5))
      .drawMapRect(kWorld, kZoom, nothing);
  // The position is valid here; what stops the drawing is the image of 0 x 0 pixels.
  QLSpatialObjectIconOverlayRenderer(
      std::make_shared<const QLBeaconInfoIconOverlay>(beacon(), kDoor, MapImage{"empty", 0, 0}, 1))
      .drawMapRect(kWorld, kZoom, nothing);
  EXPECT_TRUE(nothing.draws.empty());
}

// A map overlay of no kind the factory knows.
class Marker final : public MapOverlay {
 public:
  LocationCoordinate2D coordinate() const override { return kDoor; }
  // Covering the whole world rules out that it gets no renderer merely for lying elsewhere.
  MapRect boundingMapRect() const override { return kWorld; }
};

// isPoint is separate from the renderer's kind because neither follows from the other: a point
// fence is a point without a renderer, an icon is a point with one.
struct ChoiceCase {
  const char* name;
  std::function<std::shared_ptr<const MapOverlay>()> overlay;
  std::function<bool(const MapOverlayRenderer*)> isExpectedKind;  // null: no renderer
  bool isPoint;
};

// Used without a call, as is<MapShapeRenderer>, it is a function that fits isExpectedKind. A null
// renderer gives false, and classes derived from T are accepted too.
template <class T>
bool is(const MapOverlayRenderer* renderer) {
  return dynamic_cast<const T*>(renderer) != nullptr;
}

class OverlayRendererChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(OverlayRendererChoiceTest, ByOverlayKindAndCachedPerOverlay) {
  QLZantheOverlayRendererFactory renderers;
  const auto overlay = GetParam().overlay();
  EXPECT_EQ(renderers.isPointOverlay(*overlay), GetParam().isPoint);
  const auto renderer = renderers.rendererForOverlay(overlay);
  // An empty std::function, from the nullptr in the table, means that no renderer may be made; the
  // cache checks below then do not apply.
  if (!GetParam().isExpectedKind) {
    EXPECT_EQ(renderer, nullptr);
    return;
  }
  ASSERT_NE(renderer, nullptr);
  EXPECT_TRUE(GetParam().isExpectedKind(renderer.get()));
  EXPECT_EQ(renderer->overlay(), overlay);
  // Asking again for the same overlay must give the same object, or a tint set on the first one
  // would be lost.
  EXPECT_EQ(renderers.rendererForOverlay(overlay), renderer);
  // Another overlay of the same record is another overlay on the map.
  EXPECT_NE(renderers.rendererForOverlay(GetParam().overlay()), renderer);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OverlayRendererChoiceTest,
    ::testing::Values(
        ChoiceCase{"Fence",
                   [] {
                     return std::make_shared<const QLFenceInfoRangeOverlay>(
                         fence(std::make_shared<QLCircle>(QLPoint(10.0, 60.0), 50.0)));
                   },
                   is<MapShapeRenderer>, false},
        ChoiceCase{"PointFence",
                   [] {
                     // There is nothing to outline, so the renderer is null, but the overlay still
                     // counts as a point.
                     return std::make_shared<const QLFenceInfoRangeOverlay>(
                         fence(std::make_shared<QLPoint>(10.0, 60.0)));
                   },
                   nullptr, true},
        ChoiceCase{"FenceWithoutShape",
                   [] { return std::make_shared<const QLFenceInfoRangeOverlay>(fence(nullptr)); },
                   nullptr, false},
        ChoiceCase{"Shape",
                   [] {
                     // A plain shape overlay without any fence or beacon record is drawn as well.
                     return std::make_shared<const MapShapeOverlay>(
                         MapPolyline{{{50.0, 8.0}, {50.1, 8.1}}});
                   },
                   is<MapShapeRenderer>, false},
        ChoiceCase{
            "BeaconRange",
            [] { return std::make_shared<const QLBeaconInfoRangeOverlay>(beacon(), kDoor, 30.0); },
            is<QLBeaconRangeOverlayRenderer>, false},
        ChoiceCase{"BeaconIcon",
                   [] {
                     return std::make_shared<const QLBeaconInfoIconOverlay>(beacon(), kDoor, kPin,
                                                                            0.5);
                   },
                   is<QLSpatialObjectIconOverlayRenderer>, true},
        ChoiceCase{"FenceIcon",
                   [] {
                     // The same kind of point fence that has no outline renderer above does get
                     // one for its icon.
                     return std::make_shared<const QLSpatialObjectIconOverlay>(
                         fence(std::make_shared<QLPoint>(10.0, 60.0)), kPin, 0.5);
                   },
                   is<QLSpatialObjectIconOverlayRenderer>, true},
        ChoiceCase{"Unknown", [] { return std::make_shared<const Marker>(); }, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OverlayRendererFactoryTest, CachedRendererReplacedAndRemoved) {
  QLZantheOverlayRendererFactory renderers;
  const std::shared_ptr<const MapOverlay> overlay =
      std::make_shared<const QLBeaconInfoRangeOverlay>(beacon(), kDoor, 30.0);
  const auto made = renderers.rendererForOverlay(overlay);
  // A class other than the factory's choice for this overlay, so the checks can tell the two
  // renderers apart.
  const auto own = std::make_shared<MapShapeRenderer>(overlay, MapCircle{kDoor, 30.0});
  renderers.cacheRenderer(own, overlay);
  EXPECT_EQ(renderers.rendererForOverlay(overlay), own);
  // Caching null is ignored: the renderer already there stays. Taking one out needs
  // removeRendererForOverlay.
  renderers.cacheRenderer(nullptr, overlay);
  EXPECT_EQ(renderers.rendererForOverlay(overlay), own);

  renderers.removeRendererForOverlay(*overlay);
  // After the removal the next request builds a new renderer of the usual kind. `made` and `own`
  // are still held here, so the new one cannot land at their addresses and compare equal by
  // chance.
  const auto again = renderers.rendererForOverlay(overlay);
  EXPECT_NE(again, own);
  EXPECT_NE(again, made);
  EXPECT_TRUE(is<QLBeaconRangeOverlayRenderer>(again.get()));
}

// Tinting goes by the record and not by the overlay: the factory looks for cached renderers whose
// overlay belongs to the given beacon or fence.
TEST(OverlayRendererFactoryTest, TintReachesTheCachedRenderersOfThatObjectOnly) {
  QLZantheOverlayRendererFactory renderers;
  const auto door = beacon("b-1");
  const auto gate = beacon("b-2");
  const auto depot = fence(std::make_shared<QLCircle>(QLPoint(10.0, 60.0), 50.0), "f-1");
  const auto doorRange = std::make_shared<const QLBeaconInfoRangeOverlay>(door, kDoor, 30.0);
  // The gate has the same place and range as the door, so only its identifier can keep it from
  // being tinted.
  const auto gateRange = std::make_shared<const QLBeaconInfoRangeOverlay>(gate, kDoor, 30.0);
  const auto depotArea = std::make_shared<const QLFenceInfoRangeOverlay>(depot);
  const auto doorIcon = std::make_shared<const QLBeaconInfoIconOverlay>(door, kDoor, kPin, 0.5);
  // Only raw pointers are kept, so the test relies on the factory's cache to hold the renderers
  // alive to the end.
  auto* doorRenderer =
      dynamic_cast<QLBeaconRangeOverlayRenderer*>(renderers.rendererForOverlay(doorRange).get());
  auto* gateRenderer =
      dynamic_cast<QLBeaconRangeOverlayRenderer*>(renderers.rendererForOverlay(gateRange).get());
  auto* depotRenderer =
      dynamic_cast<MapShapeRenderer*>(renderers.rendererForOverlay(depotArea).get());
  // Puts a second renderer of the same beacon, of another class, into the cache, so tinting b-1
  // meets more than range renderers.
  ASSERT_NE(renderers.rendererForOverlay(doorIcon), nullptr);
  ASSERT_TRUE(doorRenderer && gateRenderer && depotRenderer);

  const MapColor green = MapColor::rgba(0, 0.7, 0, 1);
  // A fresh record of the same beacon, as a check-in hands it over, names the same overlays.
  renderers.setTintColor(green, *beacon("b-1"));
  EXPECT_EQ(doorRenderer->tintColor(), green);
  EXPECT_EQ(gateRenderer->tintColor(), QLBeaconRangeOverlayRenderer::kDefaultTintColor);
  EXPECT_EQ(depotRenderer->strokeColor(), QLGeometryRendererFactory::kDefaultStrokeColor);

  renderers.setTintColor(green, *depot);
  EXPECT_EQ(depotRenderer->strokeColor(), green);
  // The outline takes the tint as it is; the fill takes its red, green and blue but keeps the
  // default fill's alpha, so the map shows through as before.
  EXPECT_EQ(depotRenderer->fillColor(),
            green.withAlpha(QLGeometryRendererFactory::kDefaultFillColor.alpha));

  // A record without an identifier is told apart only by being the same record.
  const auto anonymous = std::make_shared<const QLBeaconInfo>(std::nullopt, "Door", kUuid, 1, 7);
  const auto anonymousRange =
      std::make_shared<const QLBeaconInfoRangeOverlay>(anonymous, kDoor, 30.0);
  auto* anonymousRenderer = dynamic_cast<QLBeaconRangeOverlayRenderer*>(
      renderers.rendererForOverlay(anonymousRange).get());
  ASSERT_NE(anonymousRenderer, nullptr);
  // Every field equals the first record, but it is another object. Two empty std::optional values
  // compare equal, so comparing identifiers alone would wrongly tint this renderer.
  renderers.setTintColor(green, QLBeaconInfo(std::nullopt, "Door", kUuid, 1, 7));
  EXPECT_EQ(anonymousRenderer->tintColor(), QLBeaconRangeOverlayRenderer::kDefaultTintColor);
  // The very same object is recognised even without an identifier.
  renderers.setTintColor(green, *anonymous);
  EXPECT_EQ(anonymousRenderer->tintColor(), green);
}

}  // namespace
}  // namespace zanthe
