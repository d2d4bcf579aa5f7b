// Speed of the older layer's fence collection: which fences a fix hits and which enclose its
// accuracy circle, over 100, 1 000 and 10 000 fences, next to the newer GeometryCollection on the
// very same fences, and the older collection's plain walk of every fence for comparison. Figures
// are ns per query.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/GeometryCollection.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLGeometryCollection.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"

namespace zanthe {
namespace {

const GeoPoint kCity(10.0, 50.0);

QLPoint toOlder(const GeoPoint& p) {
  return QLPoint(p.longitude(), p.latitude());
}

// Circles and polygons of 30 to 600 m (four in ten circles, three polygons, one each of boxes,
// lines and points), one fence per 0.1 km² on average, in both shape models, with fixes spread
// over the same area.
struct Town {
  std::vector<Geometry> newer;
  QLArrayGeometryCollection older;
  std::vector<GeoPoint> probes;

  explicit Town(std::size_t count) {
    std::mt19937 random(static_cast<unsigned>(count));
    const double side = std::sqrt(static_cast<double>(count) * 100000.0);  // metres
    std::uniform_real_distribution<double> along(0, side), size(30, 600), bearing(0, 360);
    const auto place = [&] {
      return kCity.translate(along(random), 90).translate(along(random), 0);
    };
    std::vector<QLGeometryPtr> shapes;
    for (std::size_t i = 0; i < count; ++i) {
      const GeoPoint p = place();
      const double s = size(random);
      switch (i % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
          newer.push_back(GeoCircle(p, s / 2));
          shapes.push_back(std::make_shared<QLCircle>(toOlder(p), s / 2));
          break;
        case 4:
        case 5:
        case 6: {
          std::vector<GeoPoint> vertices;
          std::vector<QLPoint> olderVertices;
          const std::size_t n = 4 + i % 13;
          for (std::size_t k = 0; k < n; ++k) {
            vertices.push_back(p.translate(s / 2, 360.0 * static_cast<double>(k) / n));
            olderVertices.push_back(toOlder(vertices.back()));
          }
          newer.push_back(Polygon(std::move(vertices)));
          shapes.push_back(std::make_shared<QLPolygon>(std::move(olderVertices)));
          break;
        }
        case 7: {
          const GeoPoint q = p.translate(s, bearing(random));
          newer.push_back(GeoLine(p, q));
          shapes.push_back(std::make_shared<QLLineString>(toOlder(p), toOlder(q)));
          break;
        }
        case 8: {
          const GeoPoint ne = p.translate(s, 45);
          newer.push_back(BoundingBox(ne, p));
          shapes.push_back(std::make_shared<QLBoundingBox>(ne.latitude(), p.longitude(),
                                                           p.latitude(), ne.longitude()));
          break;
        }
        default:
          newer.push_back(p);
          shapes.push_back(std::make_shared<QLPoint>(toOlder(p)));
      }
    }
    older.setGeometries(std::move(shapes));
    for (int i = 0; i < 256; ++i) probes.push_back(place());
  }
};

template <class Query>
void runOnProbes(benchmark::State& state, const Town& town, Query query) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(query(town.probes[i++ % town.probes.size()]));
  }
}

constexpr double kAccuracy = 65;  // metres

void BM_OlderCollectionHitting(benchmark::State& state) {
  const Town town(static_cast<std::size_t>(state.range(0)));
  runOnProbes(state, town,
              [&](const GeoPoint& p) { return town.older.geometriesHitting(toOlder(p), nullptr); });
}
BENCHMARK(BM_OlderCollectionHitting)->Arg(100)->Arg(1000)->Arg(10000);

void BM_OlderCollectionHittingByWalk(benchmark::State& state) {
  const Town town(static_cast<std::size_t>(state.range(0)));
  runOnProbes(state, town, [&](const GeoPoint& p) {
    return town.older.geometriesHittingByWalk(toOlder(p), nullptr);
  });
}
BENCHMARK(BM_OlderCollectionHittingByWalk)->Arg(100)->Arg(1000)->Arg(10000);

void BM_NewerCollectionHitting(benchmark::State& state) {
  const Town town(static_cast<std::size_t>(state.range(0)));
  const GeometryCollection collection(town.newer);
  runOnProbes(state, town, [&](const GeoPoint& p) { return collection.geometriesHitting(p); });
}
BENCHMARK(BM_NewerCollectionHitting)->Arg(100)->Arg(1000)->Arg(10000);

void BM_OlderCollectionEnclosing(benchmark::State& state) {
  const Town town(static_cast<std::size_t>(state.range(0)));
  runOnProbes(state, town, [&](const GeoPoint& p) {
    return town.older.geometriesEnclosing(QLCircle(toOlder(p), kAccuracy), nullptr);
  });
}
BENCHMARK(BM_OlderCollectionEnclosing)->Arg(100)->Arg(1000)->Arg(10000);

void BM_OlderCollectionEnclosingByWalk(benchmark::State& state) {
  const Town town(static_cast<std::size_t>(state.range(0)));
  runOnProbes(state, town, [&](const GeoPoint& p) {
    return town.older.geometriesEnclosingByWalk(QLCircle(toOlder(p), kAccuracy), nullptr);
  });
}
BENCHMARK(BM_OlderCollectionEnclosingByWalk)->Arg(100)->Arg(1000)->Arg(10000);

void BM_NewerCollectionEnclosing(benchmark::State& state) {
  const Town town(static_cast<std::size_t>(state.range(0)));
  const GeometryCollection collection(town.newer);
  runOnProbes(state, town, [&](const GeoPoint& p) {
    return collection.geometriesEnclosing(GeoCircle(p, kAccuracy));
  });
}
BENCHMARK(BM_NewerCollectionEnclosing)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
}  // namespace zanthe

BENCHMARK_MAIN();
