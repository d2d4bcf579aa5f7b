#include "geometry/internal/DegreeBoxIndex.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace zanthe::internal {
namespace {

bool holds(const DegreeBox& b, double x, double y) {
  return b.west <= x && x <= b.east && b.south <= y && y <= b.north;
}

bool overlaps(const DegreeBox& a, const DegreeBox& b) {
  return a.west <= b.east && b.west <= a.east && a.south <= b.north && b.south <= a.north;
}

// Box sets whose packing is out of the ordinary: every centre in one place (no extent to spread
// them over), all in one row (no latitude extent), and scattered boxes among which some are one
// point or inverted (west of their east side).
enum class Layout { oneCentre, oneRow, scattered };

std::vector<DegreeBox> boxesOf(Layout layout, std::size_t count, std::mt19937& random) {
  std::uniform_real_distribution<double> along(-0.5, 0.5), size(0, 0.02);
  std::vector<DegreeBox> boxes;
  for (std::size_t k = 0; k < count; ++k) {
    const double w = size(random), h = size(random);
    double x = 10, y = 50;
    if (layout != Layout::oneCentre) x += along(random);
    if (layout == Layout::scattered) y += along(random);
    DegreeBox b{x - w, x + w, y - h, y + h};
    if (layout == Layout::scattered && k % 11 == 0) b = {x, x, y, y};
    if (layout == Layout::scattered && k % 13 == 0) std::swap(b.west, b.east);
    boxes.push_back(b);
  }
  return boxes;
}

struct Case {
  Layout layout;
  std::size_t count;  // around the multiples of the fan-out of 16, where levels begin
};

const char* layoutName(Layout layout) {
  const char* names[] = {"OneCentre", "OneRow", "Scattered"};
  return names[static_cast<int>(layout)];
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << layoutName(c.layout) << " " << c.count;
}

class DegreeBoxIndexTest : public testing::TestWithParam<Case> {};

// Both queries find exactly the boxes a test of every box finds, sides and corners included.
TEST_P(DegreeBoxIndexTest, FindsWhatTestingEveryBoxFinds) {
  const auto [layout, count] = GetParam();
  std::mt19937 random(static_cast<unsigned>(count));
  const auto boxes = boxesOf(layout, count, random);
  std::vector<std::size_t> positions;
  for (std::size_t k = 0; k < count; ++k) positions.push_back(3 * k + 1);
  const DegreeBoxIndex index(positions, boxes);

  std::uniform_real_distribution<double> along(-0.6, 0.6), size(0, 0.05);
  std::vector<std::pair<double, double>> points;
  for (const auto& b : boxes) {
    points.push_back({b.west, b.south});
    points.push_back({b.east, b.north});
    points.push_back({b.west, (b.south + b.north) / 2});
  }
  for (int k = 0; k < 200; ++k) points.push_back({10 + along(random), 50 + along(random)});
  for (const auto& [x, y] : points) {
    std::vector<std::size_t> found, expected;
    index.holding(GeoPoint(x, y), found);
    for (std::size_t k = 0; k < count; ++k) {
      if (holds(boxes[k], x, y)) expected.push_back(positions[k]);
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected) << x << ", " << y;

    // A box with this point as its south-west corner touches the boxes whose sides it reaches.
    const DegreeBox query{x, x + size(random), y, y + size(random)};
    found.clear();
    expected.clear();
    index.overlapping(query, found);
    for (std::size_t k = 0; k < count; ++k) {
      if (overlaps(boxes[k], query)) expected.push_back(positions[k]);
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected) << x << ", " << y;
  }
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
  return layoutName(info.param.layout) + std::to_string(info.param.count);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DegreeBoxIndexTest,
                         testing::Values(Case{Layout::scattered, 1}, Case{Layout::scattered, 16},
                                         Case{Layout::scattered, 17}, Case{Layout::scattered, 257},
                                         Case{Layout::scattered, 4097}, Case{Layout::oneCentre, 40},
                                         Case{Layout::oneCentre, 300}, Case{Layout::oneRow, 300}),
                         caseName);

TEST(DegreeBoxIndexEmptyTest, FindsNothing) {
  const DegreeBoxIndex index({}, {});
  std::vector<std::size_t> found;
  index.holding(GeoPoint(10, 50), found);
  index.overlapping({-180, 180, -90, 90}, found);
  EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace zanthe::internal
