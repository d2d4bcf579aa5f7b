// The town the collection benchmarks ask about: fences of every kind at a realistic density, and
// fixes spread over the same area, with the loop that asks one query per fix in turn.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/Geometry.hpp"

namespace zanthe::bench {

inline const GeoPoint kCity(10.0, 50.0);

// Fences of 30 to 600 m at one fence per 0.1 km² on average, a mix of circles, polygons, lines,
// boxes and points (the share of circles and polygons as in real zone sets), with points to ask
// about spread over the same area.
struct Town {
  std::vector<Geometry> fences;
  std::vector<GeoPoint> probes;

  explicit Town(std::size_t count) {
    std::mt19937 random(static_cast<unsigned>(count));
    const double side = std::sqrt(static_cast<double>(count) * 100000.0);  // metres
    std::uniform_real_distribution<double> along(0, side), size(30, 600), bearing(0, 360);
    const auto place = [&] {
      return kCity.translate(along(random), 90).translate(along(random), 0);
    };
    for (std::size_t i = 0; i < count; ++i) {
      const GeoPoint p = place();
      const double s = size(random);
      switch (i % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
          fences.push_back(GeoCircle(p, s / 2));
          break;
        case 4:
        case 5:
        case 6: {
          std::vector<GeoPoint> vertices;
          const std::size_t n = 4 + i % 13;
          for (std::size_t k = 0; k < n; ++k) {
            vertices.push_back(p.translate(s / 2, 360.0 * static_cast<double>(k) / n));
          }
          fences.push_back(Polygon(std::move(vertices)));
          break;
        }
        case 7:
          fences.push_back(GeoLine(p, p.translate(s, bearing(random))));
          break;
        case 8:
          fences.push_back(BoundingBox(p.translate(s, 45), p));
          break;
        default:
          fences.push_back(p);
      }
    }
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

}  // namespace zanthe::bench
