#include "geometry/internal/ShapeRegion.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/internal/RingFrame.hpp"

namespace zanthe::internal {

namespace {

constexpr double kPi = std::numbers::pi;
// About 6 mm on the earth: far above the rounding of the exact tests, far below any fence.
constexpr double kMargin = 1e-9;
// Caps wider than this (chord √2, a quarter turn) are no longer convex on the sphere, so their
// edges could leave the cap: such shapes get the whole sphere.
const double kConvexCapChord = std::sqrt(2.0) - 1e-6;

struct Interval {
  double low;
  double high;
};

constexpr ShapeRegion kWholeSphere{{-1 - kMargin, -1 - kMargin, -1 - kMargin},
                                   {1 + kMargin, 1 + kMargin, 1 + kMargin}};

bool onEarth(const GeoPoint& p) {
  return std::fabs(p.latitude()) <= 90 && std::fabs(p.longitude()) <= kLongitudeReach;
}

void include(ShapeRegion& region, int axis, Interval range) {
  region.min[axis] = std::min(region.min[axis], range.low);
  region.max[axis] = std::max(region.max[axis], range.high);
}

ShapeRegion emptyRegion() {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  return {{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};
}

// The ball of chord radius `chord` around the unit vector `centre`.
void includeBall(ShapeRegion& region, const Vector& centre, double chord) {
  const double c[3] = {centre.x, centre.y, centre.z};
  for (int k = 0; k < 3; ++k) include(region, k, {c[k] - chord, c[k] + chord});
}

// Range of cos over [a, b] radians, given cos a and cos b.
Interval cosRange(double a, double b, double cosA, double cosB) {
  if (b - a >= 2 * kPi) return {-1, 1};
  Interval r{std::min(cosA, cosB), std::max(cosA, cosB)};
  if (std::ceil(a / (2 * kPi)) <= std::floor(b / (2 * kPi))) r.high = 1;
  if (std::ceil((a - kPi) / (2 * kPi)) <= std::floor((b - kPi) / (2 * kPi))) r.low = -1;
  return r;
}

// Range of sin over [a, b], given sin a and sin b: sin x is cos(x − π/2). (The rounding of the
// shifted angle is far inside the regions' margin.)
Interval sinRange(double a, double b, double sinA, double sinB) {
  return cosRange(a - kPi / 2, b - kPi / 2, sinA, sinB);
}

// Spans below this hold at most one turning point of cos and one of sin, which the signs of the
// ends' derivatives then reveal without dividing the angles.
constexpr double kShortSpan = kPi / 2;

// The range of f over an interval shorter than kShortSpan, from f and its derivative f′ at both
// ends: f turns inside exactly when f′ changes sign, to a maximum of 1 when f′ goes from positive
// to negative and to a minimum of −1 the other way. (Where rounding gets a sign wrong, the end lies
// within a few units in the last place of the turning point, and f there is ±1 to far inside the
// regions' margin.)
Interval shortRange(double fA, double fB, double slopeA, double slopeB) {
  Interval r{std::min(fA, fB), std::max(fA, fB)};
  if (slopeA > 0 && slopeB < 0) r.high = 1;
  if (slopeA < 0 && slopeB > 0) r.low = -1;
  return r;
}

Interval product(Interval p, Interval q) {
  const double v[4] = {p.low * q.low, p.low * q.high, p.high * q.low, p.high * q.high};
  return {*std::min_element(v, v + 4), *std::max_element(v, v + 4)};
}

// The sines and cosines of a rectangle's sides, in radians.
struct RectangleTrig {
  double sinW, cosW, sinE, cosE, sinS, cosS, sinN, cosN;
};

RectangleTrig rectangleTrig(double w, double e, double s, double n) {
  return {std::sin(w), std::cos(w), std::sin(e), std::cos(e),
          std::sin(s), std::cos(s), std::sin(n), std::cos(n)};
}

// Every unit vector whose longitude and latitude lie in the rectangle (radians w, e, s, n).
void includeRectangle(ShapeRegion& region, double w, double e, double s, double n,
                      const RectangleTrig& t) {
  // cos′ = −sin and sin′ = cos.
  const bool shortSides = e - w < kShortSpan && n - s < kShortSpan;
  const Interval cosPhi =
      shortSides ? shortRange(t.cosS, t.cosN, -t.sinS, -t.sinN) : cosRange(s, n, t.cosS, t.cosN);
  const Interval cosLambda =
      shortSides ? shortRange(t.cosW, t.cosE, -t.sinW, -t.sinE) : cosRange(w, e, t.cosW, t.cosE);
  const Interval sinLambda =
      shortSides ? shortRange(t.sinW, t.sinE, t.cosW, t.cosE) : sinRange(w, e, t.sinW, t.sinE);
  const Interval sinPhi =
      shortSides ? shortRange(t.sinS, t.sinN, t.cosS, t.cosN) : sinRange(s, n, t.sinS, t.sinN);
  include(region, 0, product(cosPhi, cosLambda));
  include(region, 1, product(cosPhi, sinLambda));
  include(region, 2, sinPhi);
}

// Same, for raw-degree sides.
void includeRectangle(ShapeRegion& region, double west, double east, double south, double north) {
  const double w = degreesToRadians(west), e = degreesToRadians(east);
  const double s = degreesToRadians(south), n = degreesToRadians(north);
  includeRectangle(region, w, e, s, n, rectangleTrig(w, e, s, n));
}

// The rectangle of a frame's extremes, its sines and cosines read off the unit vectors of the
// vertices that lie on its sides rather than recomputed: they differ from std::sin and std::cos by
// a few units in the last place, far inside the regions' margin. A side whose vertex is within
// about 0.06° of a pole, where the longitude's cosine and sine no longer read well off the vector,
// is computed afresh.
void includeFrameRectangle(ShapeRegion& region, const RingFrame& frame) {
  const double w = degreesToRadians(frame.west), e = degreesToRadians(frame.east);
  const double s = degreesToRadians(frame.south), n = degreesToRadians(frame.north);
  const std::size_t west = frame.westVertex, east = frame.eastVertex;
  const std::size_t south = frame.southVertex, north = frame.northVertex;
  const auto& units = frame.units;
  const auto across = [&](std::size_t k) {
    return std::sqrt(units[k].x * units[k].x + units[k].y * units[k].y);
  };
  const double rw = across(west), re = across(east);
  constexpr double kPolar = 1e-3;
  if (!(rw > kPolar && re > kPolar)) {
    includeRectangle(region, w, e, s, n, rectangleTrig(w, e, s, n));
    return;
  }
  // Vector(point) gives z = sin φ and (x, y) = cos φ (cos λ, sin λ).
  const RectangleTrig t{units[west].y / rw, units[west].x / rw, units[east].y / re,
                        units[east].x / re, units[south].z,     across(south),
                        units[north].z,     across(north)};
  includeRectangle(region, w, e, s, n, t);
}

std::optional<ShapeRegion> circleRegion(const GeoCircle& circle) {
  const double angle = circle.radius() / GeoPoint::kEarthRadiusMeters;
  if (angle >= kPi) return kWholeSphere;
  ShapeRegion region = emptyRegion();
  includeBall(region, Vector(circle.centre()), 2 * std::sin(angle / 2));
  return region;
}

std::optional<ShapeRegion> polygonalRegion(const Polygonal& shape) {
  const auto points = shape.points();
  // A polygon keeps its vertices' unit vectors; the other shapes have two or four vertices.
  const auto* frame = shape.frame();
  if (frame && !frame->edgeAngles.empty()) {
    // Every vertex lies in the rectangle's box, and so does the chord of every edge (the box is
    // convex); an edge of angle α strays at most 1 − cos(α/2) ≤ α²/8 from its chord.
    const double widest = frame->widestEdgeAngle;
    if (!(widest < kPi / 2)) return kWholeSphere;
    ShapeRegion region = emptyRegion();
    includeFrameRectangle(region, *frame);
    const double sagitta = widest * widest / 8;
    for (int k = 0; k < 3; ++k) {
      region.min[k] -= sagitta;
      region.max[k] += sagitta;
    }
    return region;
  }
  if (!shape.isEnclosedArea() && points.size() == 2) {
    // A segment: the box of its ends holds its chord, and the arc strays at most 1 − cos(α/2)
    // (less than the squared chord over 7 while the chord is below 1) from it.
    const auto ends = segmentUnits(points[0], points[1]);
    const double c = chord(ends[0], ends[1]);
    if (!(c < 1.0)) return kWholeSphere;
    ShapeRegion region = emptyRegion();
    for (const auto& v : ends) {
      include(region, 0, {v.x, v.x});
      include(region, 1, {v.y, v.y});
      include(region, 2, {v.z, v.z});
    }
    const double sagitta = c * c / 7;
    for (int k = 0; k < 3; ++k) {
      region.min[k] -= sagitta;
      region.max[k] += sagitta;
    }
    return region;
  }
  const auto unit = [&](std::size_t k) { return frame ? frame->units[k] : Vector(points[k]); };
  Vector sum;
  double west = points[0].longitude(), east = west;
  double south = points[0].latitude(), north = south;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const auto& p = points[k];
    const Vector v = unit(k);
    sum = Vector(sum.x + v.x, sum.y + v.y, sum.z + v.z);
    west = std::min(west, p.longitude());
    east = std::max(east, p.longitude());
    south = std::min(south, p.latitude());
    north = std::max(north, p.latitude());
  }
  const double length = std::sqrt(dot(sum, sum));
  if (!(length > 1e-9)) return kWholeSphere;
  const Vector centre(sum.x / length, sum.y / length, sum.z / length);
  double chord = 0;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Vector v = unit(k);
    const Vector d(v.x - centre.x, v.y - centre.y, v.z - centre.z);
    chord = std::max(chord, std::sqrt(dot(d, d)));
  }
  if (chord >= kConvexCapChord) return kWholeSphere;
  ShapeRegion region = emptyRegion();
  includeBall(region, centre, chord);
  // An area's point test is planar in raw degrees over its rectangle, which can reach outside the
  // vertices' cap.
  if (shape.isEnclosedArea()) includeRectangle(region, west, east, south, north);
  return region;
}

ShapeRegion withMargin(ShapeRegion region) {
  for (int k = 0; k < 3; ++k) {
    region.min[k] -= kMargin;
    region.max[k] += kMargin;
  }
  return region;
}

}  // namespace

bool isOnEarth(const Geometry& geometry) {
  if (const auto* point = geometry.getIf<GeoPoint>()) return onEarth(*point);
  if (const auto* circle = geometry.getIf<GeoCircle>()) {
    return onEarth(circle->centre()) && circle->radius() >= 0 && std::isfinite(circle->radius());
  }
  const auto* shape = geometry.polygonal();
  const auto points = shape->points();
  if (points.empty()) return false;
  if (const auto* frame = shape->frame()) return frame->onEarth;
  return std::all_of(points.begin(), points.end(), onEarth);
}

std::optional<ShapeRegion> shapeRegion(const Geometry& geometry) {
  if (!isOnEarth(geometry)) return std::nullopt;
  std::optional<ShapeRegion> region;
  if (const auto* point = geometry.getIf<GeoPoint>()) {
    region = pointRegion(Vector(*point));
  } else if (const auto* circle = geometry.getIf<GeoCircle>()) {
    region = circleRegion(*circle);
  } else {
    region = polygonalRegion(*geometry.polygonal());
  }
  if (!region) return std::nullopt;
  return withMargin(*region);
}

ShapeRegion pointRegion(const Vector& point) {
  return {{point.x, point.y, point.z}, {point.x, point.y, point.z}};
}

double lowerBoundMeters(const ShapeRegion& a, const ShapeRegion& b) {
  double squares = 0;
  for (int k = 0; k < 3; ++k) {
    const double gap = std::max({0.0, a.min[k] - b.max[k], b.min[k] - a.max[k]});
    squares += gap * gap;
  }
  return chordToLowerBoundMeters(std::sqrt(squares));
}

double chordToLowerBoundMeters(double chord) {
  chord = std::min(chord, 2.0);
  // Shaved a little below the exact arc so that rounding never lifts it above a true distance.
  return 2 * std::asin(chord / 2) * GeoPoint::kEarthRadiusMeters * (1 - 1e-9);
}

}  // namespace zanthe::internal
