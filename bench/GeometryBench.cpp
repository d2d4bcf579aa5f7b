// Speed of the geometric tests behind every check-in decision: distances, point-in-polygon,
// circle and box tests, and the collection queries over many fences. Figures are ns per operation.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/BenchTown.hpp"
#include "geometry/GeometryCollection.hpp"

namespace zanthe {
namespace {

using bench::kCity;
using bench::runOnProbes;
using bench::Town;

// A roughly round ring of `n` vertices, 500 m across.
Polygon ring(std::size_t n) {
  std::vector<GeoPoint> points;
  for (std::size_t k = 0; k < n; ++k) {
    // The angle is in radians, so the radius swings between 225 and 275 m without a regular
    // pattern: vertex 0 sits at 250 m, vertex 1 at about 266 m (sin 7 is about 0.66).
    const double wobble = 1 + 0.1 * std::sin(7.0 * static_cast<double>(k));
    // The bearing is worked out in floating point, as k / n in whole numbers would be 0 for each
    // vertex; with n = 64, vertex 1 lies at 5.625 degrees. The first vertex is not repeated at the
    // end.
    points.push_back(kCity.translate(250 * wobble, 360.0 * static_cast<double>(k) / n));
  }
  return Polygon(std::move(points));
}

void BM_HaversineDistance(benchmark::State& state) {
  const GeoPoint a(10.0, 50.0), b(10.3, 50.2);
  for (auto _ : state) benchmark::DoNotOptimize(a.distanceTo(b));
}
BENCHMARK(BM_HaversineDistance);

// The argument is the vertex count. The probe, 100 m from the centre, is inside even the
// four-vertex ring, whose edges come no nearer than about 180 m.
void BM_PointInPolygon(benchmark::State& state) {
  const Polygon polygon = ring(static_cast<std::size_t>(state.range(0)));
  const GeoPoint inside = kCity.translate(100, 30);
  for (auto _ : state) benchmark::DoNotOptimize(polygon.intersects(inside));
}
BENCHMARK(BM_PointInPolygon)->Arg(4)->Arg(64)->Arg(1024);

void BM_CircleHoldsPoint(benchmark::State& state) {
  const GeoCircle circle(kCity, 250);
  const GeoPoint point = kCity.translate(200, 70);
  for (auto _ : state) benchmark::DoNotOptimize(circle.intersects(point));
}
BENCHMARK(BM_CircleHoldsPoint);

// The centres are 400 m apart and the radii add up to 450 m, so the circles overlap by 50 m and
// neither holds the other's centre.
void BM_CircleMeetsCircle(benchmark::State& state) {
  const GeoCircle a(kCity, 250), b(kCity.translate(400, 10), 200);
  for (auto _ : state) benchmark::DoNotOptimize(a.intersects(b));
}
BENCHMARK(BM_CircleMeetsCircle);

void BM_CircleEnclosedByPolygon(benchmark::State& state) {
  const Polygon polygon = ring(static_cast<std::size_t>(state.range(0)));
  const GeoCircle accuracy(kCity.translate(20, 200), 65);
  for (auto _ : state) benchmark::DoNotOptimize(accuracy.isEnclosedBy(polygon));
}
BENCHMARK(BM_CircleEnclosedByPolygon)->Arg(4)->Arg(64);

void BM_BoxHoldsPoint(benchmark::State& state) {
  const BoundingBox box(kCity.translate(500, 45), kCity);
  const GeoPoint point = kCity.translate(200, 60);
  for (auto _ : state) benchmark::DoNotOptimize(box.intersects(point));
}
BENCHMARK(BM_BoxHoldsPoint);

// The corners lie on one north-east diagonal, at 0 and 500 m for a and at 300 and 900 m for b, so
// the boxes share the stretch from 300 to 500 m.
void BM_BoxMeetsBox(benchmark::State& state) {
  const BoundingBox a(kCity.translate(500, 45), kCity);
  const BoundingBox b(kCity.translate(900, 45), kCity.translate(300, 45));
  for (auto _ : state) benchmark::DoNotOptimize(a.intersects(b));
}
BENCHMARK(BM_BoxMeetsBox);

// Building the index of a collection, the shapes already built.
void BM_CollectionBuild(benchmark::State& state) {
  const Town town(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // The vector is moved into the collection below, so each round needs its own copy, made with
    // the clock stopped.
    state.PauseTiming();
    std::vector<Geometry> shapes = town.fences;
    state.ResumeTiming();
    {
      const GeometryCollection collection(std::move(shapes));
      benchmark::DoNotOptimize(collection);
      // Stopping the clock before the closing brace keeps the collection's destructor out of the
      // figure.
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CollectionBuild)->Arg(10000)->Unit(benchmark::kMillisecond);

// Town seeds its random numbers with the count, so runs at one count ask the same probes of the
// same fences, here and in the scans further down.
void BM_CollectionClosest(benchmark::State& state) {
  const Town town(static_cast<std::size_t>(state.range(0)));
  const GeometryCollection collection(town.fences);
  runOnProbes(state, town, [&](const GeoPoint& p) { return collection.closestGeometry(p); });
}
BENCHMARK(BM_CollectionClosest)->Arg(100)->Arg(1000)->Arg(10000);

void BM_CollectionHitting(benchmark::State& state) {
  const Town town(static_cast<std::size_t>(state.range(0)));
  const GeometryCollection collection(town.fences);
  runOnProbes(state, town, [&](const GeoPoint& p) { return collection.geometriesHitting(p); });
}
BENCHMARK(BM_CollectionHitting)->Arg(100)->Arg(1000)->Arg(10000);

void BM_CollectionHittingSegment(benchmark::State& state) {
  const Town town(static_cast<std::size_t>(state.range(0)));
  const GeometryCollection collection(town.fences);
  runOnProbes(state, town, [&](const GeoPoint& p) {
    return collection.geometriesHitting(GeoLine(p, p.translate(150, 60)));
  });
}
BENCHMARK(BM_CollectionHittingSegment)->Arg(100)->Arg(1000)->Arg(10000);

// A circle fence of size s has radius s / 2, so it needs a size of at least 130 m to enclose the
// 65 m circle; point and line fences have no area and cannot.
void BM_CollectionEnclosing(benchmark::State& state) {
  const Town town(static_cast<std::size_t>(state.range(0)));
  const GeometryCollection collection(town.fences);
  runOnProbes(state, town,
              [&](const GeoPoint& p) { return collection.geometriesEnclosing(GeoCircle(p, 65)); });
}
BENCHMARK(BM_CollectionEnclosing)->Arg(100)->Arg(1000)->Arg(10000);

// For comparison: the exact test on every shape in turn, as a collection without an index does.
void BM_ScanEveryShapeHitting(benchmark::State& state) {
  const Town town(static_cast<std::size_t>(state.range(0)));
  runOnProbes(state, town, [&](const GeoPoint& p) {
    std::size_t hits = 0;
    for (const auto& fence : town.fences) hits += p.intersects(fence);
    return hits;
  });
}
BENCHMARK(BM_ScanEveryShapeHitting)->Arg(100)->Arg(1000)->Arg(10000);

void BM_ScanEveryShapeClosest(benchmark::State& state) {
  const Town town(static_cast<std::size_t>(state.range(0)));
  runOnProbes(state, town, [&](const GeoPoint& p) {
    double best = kNoDistance;
    for (const auto& fence : town.fences) {
      const double d = p.distanceTo(fence);
      // Fences at practically zero distance are passed over, so best is the nearest of the others;
      // if none qualifies, kNoDistance comes back.
      if (d > kGeometryEpsilon && d < best) best = d;
    }
    return best;
  });
}
BENCHMARK(BM_ScanEveryShapeClosest)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace zanthe

BENCHMARK_MAIN();
