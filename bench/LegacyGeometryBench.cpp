// Speed of the older layer's fence collection: which fences a fix hits and which enclose its
// accuracy circle, over 100, 1 000 and 10 000 fences, next to the newer GeometryCollection on the
// very same fences, and the older collection's plain walk of every fence for comparison. Figures
// are ns per query.

#include <benchmark/benchmark.h>

#include <type_traits>
#include <vector>

#include "bench/BenchTown.hpp"
#include "geometry/GeometryCollection.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLGeometryCollection.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"

namespace zanthe {
namespace {

using bench::runOnProbes;
using bench::Town;

// Both models take longitude first; swapping the two would still compile, as both are plain
// numbers, and would move each fence.
QLPoint toOlder(const GeoPoint& p) {
  return QLPoint(p.longitude(), p.latitude());
}

// Order and number of points are kept, so a ring stays the same ring; an empty span gives an empty
// vector.
std::vector<QLPoint> toOlder(std::span<const GeoPoint> points) {
  std::vector<QLPoint> older;
  for (const GeoPoint& p : points) older.push_back(toOlder(p));
  return older;
}

// The same shape in the older model.
QLGeometryPtr toOlder(const Geometry& g) {
  // The lambda names its return type because the branches make pointers to different classes,
  // which return type deduction would reject.
  return std::visit(
      [](const auto& shape) -> QLGeometryPtr {
        using T = std::decay_t<decltype(shape)>;
        // The choice is made at compile time, once for each shape type. The branches not chosen
        // are dropped, so the members a branch calls need to exist only on its own type.
        if constexpr (std::is_same_v<T, GeoPoint>) {
          return std::make_shared<QLPoint>(toOlder(shape));
        } else if constexpr (std::is_same_v<T, GeoCircle>) {
          return std::make_shared<QLCircle>(toOlder(shape.centre()), shape.radius());
        } else if constexpr (std::is_same_v<T, GeoLine>) {
          return std::make_shared<QLLineString>(toOlder(shape.points()));
        } else if constexpr (std::is_same_v<T, Polygon>) {
          return std::make_shared<QLPolygon>(toOlder(shape.points()));
        } else {
          // Boxes land here, as would any alternative not named above; one without northEast() and
          // southWest() would fail to compile instead of being converted wrongly.
          return std::make_shared<QLBoundingBox>(toOlder(shape.northEast()),
                                                 toOlder(shape.southWest()));
        }
      },
      g.shape());
}

// Members are initialised in declaration order, so town must stay ahead of newer, which is built
// from its fences.
struct Collections {
  Town town;
  GeometryCollection newer;
  QLArrayGeometryCollection older;

  explicit Collections(std::size_t count) : town(count), newer(town.fences) {
    std::vector<QLGeometryPtr> shapes;
    // The fences are converted in the order in which newer received them. This happens before the
    // timed loop, so the query figures hold no building cost.
    for (const Geometry& g : town.fences) shapes.push_back(toOlder(g));
    older.setGeometries(std::move(shapes));
  }
};

constexpr double kAccuracy = 65;  // metres

// The probe is converted inside the timed call, so the figure includes making one QLPoint, which
// the newer collection's figure does not.
void BM_OlderCollectionHitting(benchmark::State& state) {
  const Collections c(static_cast<std::size_t>(state.range(0)));
  runOnProbes(state, c.town,
              [&](const GeoPoint& p) { return c.older.geometriesHitting(toOlder(p), nullptr); });
}
BENCHMARK(BM_OlderCollectionHitting)->Arg(100)->Arg(1000)->Arg(10000);

// Town is seeded by the count, so this asks the same probes of the same fences as the benchmark
// above, and the two figures can be set side by side.
void BM_OlderCollectionHittingByWalk(benchmark::State& state) {
  const Collections c(static_cast<std::size_t>(state.range(0)));
  runOnProbes(state, c.town, [&](const GeoPoint& p) {
    return c.older.geometriesHittingByWalk(toOlder(p), nullptr);
  });
}
BENCHMARK(BM_OlderCollectionHittingByWalk)->Arg(100)->Arg(1000)->Arg(10000);

void BM_NewerCollectionHitting(benchmark::State& state) {
  const Collections c(static_cast<std::size_t>(state.range(0)));
  runOnProbes(state, c.town, [&](const GeoPoint& p) { return c.newer.geometriesHitting(p); });
}
BENCHMARK(BM_NewerCollectionHitting)->Arg(100)->Arg(1000)->Arg(10000);

// The accuracy circle is built inside the timed call, as the newer collection's benchmark does
// with its GeoCircle.
void BM_OlderCollectionEnclosing(benchmark::State& state) {
  const Collections c(static_cast<std::size_t>(state.range(0)));
  runOnProbes(state, c.town, [&](const GeoPoint& p) {
    return c.older.geometriesEnclosing(QLCircle(toOlder(p), kAccuracy), nullptr);
  });
}
BENCHMARK(BM_OlderCollectionEnclosing)->Arg(100)->Arg(1000)->Arg(10000);

void BM_OlderCollectionEnclosingByWalk(benchmark::State& state) {
  const Collections c(static_cast<std::size_t>(state.range(0)));
  runOnProbes(state, c.town, [&](const GeoPoint& p) {
    return c.older.geometriesEnclosingByWalk(QLCircle(toOlder(p), kAccuracy), nullptr);
  });
}
BENCHMARK(BM_OlderCollectionEnclosingByWalk)->Arg(100)->Arg(1000)->Arg(10000);

void BM_NewerCollectionEnclosing(benchmark::State& state) {
  const Collections c(static_cast<std::size_t>(state.range(0)));
  runOnProbes(state, c.town, [&](const GeoPoint& p) {
    return c.newer.geometriesEnclosing(GeoCircle(p, kAccuracy));
  });
}
BENCHMARK(BM_NewerCollectionEnclosing)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace zanthe

BENCHMARK_MAIN();
