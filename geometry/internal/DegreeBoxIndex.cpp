#include "geometry/internal/DegreeBoxIndex.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "geometry/BoundingBox.hpp"
#include "geometry/Polygonal.hpp"
#include "geometry/internal/RingFrame.hpp"

namespace zanthe::internal {

namespace {

constexpr std::size_t kFanOut = 16;

struct Keyed {
  std::uint32_t key;
  std::uint32_t index;
};

// Sorts by key, equal keys in their given order (least significant byte first, a counting pass per
// byte that is not the same for all).
void sortByKey(std::vector<Keyed>& items, std::vector<Keyed>& spare) {
  spare.resize(items.size());
  std::array<std::array<std::uint32_t, 256>, 4> counts{};
  for (const auto& item : items) {
    for (int pass = 0; pass < 4; ++pass) ++counts[pass][(item.key >> (8 * pass)) & 0xFF];
  }
  for (int pass = 0; pass < 4; ++pass) {
    auto& count = counts[pass];
    const int shift = 8 * pass;
    if (count[(items.front().key >> shift) & 0xFF] == items.size()) continue;
    std::uint32_t next = 0;
    for (auto& c : count) next += std::exchange(c, next);
    for (const auto& item : items) spare[count[(item.key >> shift) & 0xFF]++] = item;
    items.swap(spare);
  }
}

// The order in which to pack `boxes` into nodes (sort-tile-recursive): by the longitude of their
// centres into √(nodes) vertical slices, each slice by latitude, so that each run of kFanOut makes
// a compact, nearly square node. Centres are placed on a 65 536-cell grid over their extent.
std::vector<Keyed> packingOrder(std::span<const DegreeBox> boxes) {
  const std::size_t n = boxes.size();
  std::vector<double> xs(n), ys(n);
  for (std::size_t k = 0; k < n; ++k) {
    xs[k] = (boxes[k].west + boxes[k].east) / 2;
    ys[k] = (boxes[k].south + boxes[k].north) / 2;
  }
  const auto cells = [](const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    constexpr double kCells = 0xFFFF;
    const double scale = *high > *low ? kCells / (*high - *low) : 0;
    return [low = *low, scale](double v) {
      const double c = (v - low) * scale;
      // Not within the grid only for a box that is not finite: it goes anywhere.
      return c >= 0 && c <= kCells ? static_cast<std::uint32_t>(c) : 0u;
    };
  };
  const auto xCell = cells(xs);
  const auto yCell = cells(ys);
  // Indices fit in 32 bits: 2^32 boxes would not fit in memory beside their shapes.
  std::vector<Keyed> order(n), spare;
  for (std::size_t k = 0; k < n; ++k) order[k] = {xCell(xs[k]), static_cast<std::uint32_t>(k)};
  sortByKey(order, spare);
  const std::size_t nodes = (n + kFanOut - 1) / kFanOut;
  const auto slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
  const std::size_t perSlice = slices * kFanOut;
  for (std::size_t rank = 0; rank < n; ++rank) {
    auto& item = order[rank];
    item.key = static_cast<std::uint32_t>(rank / perSlice) << 16 | yCell(ys[item.index]);
  }
  sortByKey(order, spare);
  return order;
}

DegreeBox unionOf(std::span<const DegreeBox> boxes) {
  DegreeBox u = boxes.front();
  for (const auto& b : boxes.subspan(1)) {
    u = {std::min(u.west, b.west), std::max(u.east, b.east), std::min(u.south, b.south),
         std::max(u.north, b.north)};
  }
  return u;
}

}  // namespace

DegreeBoxIndex::DegreeBoxIndex(std::span<const std::size_t> positions,
                               std::span<const DegreeBox> boxes) {
  const std::size_t n = positions.size();
  if (n == 0) return;
  const auto leafOrder = packingOrder(boxes.first(n));
  leaves_.reserve(n);
  positions_.reserve(n);
  for (const auto& item : leafOrder) {
    leaves_.push_back(boxes[item.index]);
    positions_.push_back(positions[item.index]);
  }
  // Each level groups runs of kFanOut of the one below, then is itself put in packing order.
  const auto group = [](std::span<const DegreeBox> below, std::size_t base) {
    std::vector<Node> level;
    level.reserve((below.size() + kFanOut - 1) / kFanOut);
    for (std::size_t first = 0; first < below.size(); first += kFanOut) {
      const std::size_t count = std::min(kFanOut, below.size() - first);
      level.push_back({unionOf(below.subspan(first, count)), base + first, count});
    }
    return level;
  };
  std::vector<Node> level = group(leaves_, 0);
  nodes_.reserve(level.size() + level.size() / (kFanOut - 1) + 1);
  std::vector<DegreeBox> levelBoxes;
  for (bool first = true;; first = false) {
    if (level.size() > 1) {
      levelBoxes.clear();
      for (const auto& node : level) levelBoxes.push_back(node.box);
      const auto order = packingOrder(levelBoxes);
      const std::size_t base = nodes_.size();
      for (const auto& item : order) nodes_.push_back(level[item.index]);
      if (first) leafParents_ = nodes_.size();
      levelBoxes.clear();
      for (std::size_t k = base; k < nodes_.size(); ++k) levelBoxes.push_back(nodes_[k].box);
      level = group(levelBoxes, base);
      continue;
    }
    nodes_.push_back(level.front());  // the root
    if (first) leafParents_ = nodes_.size();
    break;
  }
}

DegreeBoxIndex::~DegreeBoxIndex() = default;

template <class Meets>
void DegreeBoxIndex::collect(Meets meets, std::vector<std::size_t>& found) const {
  if (!nodes_.empty() && meets(nodes_.back().box)) descend(nodes_.size() - 1, meets, found);
}

// REQUIRES: the box of nodes_[node] meets.
template <class Meets>
void DegreeBoxIndex::descend(std::size_t node, Meets meets, std::vector<std::size_t>& found) const {
  // Held in locals: appending to `found` could otherwise change them, as far as the compiler knows.
  const Node* nodes = nodes_.data();
  const std::size_t first = nodes[node].first, end = first + nodes[node].count;
  if (node < leafParents_) {
    const DegreeBox* leaves = leaves_.data();
    const std::size_t* positions = positions_.data();
    for (std::size_t k = first; k < end; ++k) {
      if (meets(leaves[k])) found.push_back(positions[k]);
    }
    return;
  }
  for (std::size_t k = first; k < end; ++k) {
    if (meets(nodes[k].box)) descend(k, meets, found);
  }
}

// Both tests are closed, and a NaN rules nothing out.
void DegreeBoxIndex::holding(const GeoPoint& point, std::vector<std::size_t>& found) const {
  const double x = point.longitude(), y = point.latitude();
  collect(
      [x, y](const DegreeBox& b) {
        return !(x < b.west || b.east < x || y < b.south || b.north < y);
      },
      found);
}

void DegreeBoxIndex::overlapping(const DegreeBox& box, std::vector<std::size_t>& found) const {
  collect(
      [&box](const DegreeBox& b) {
        return !(b.east < box.west || box.east < b.west || b.north < box.south ||
                 box.north < b.south);
      },
      found);
}

DegreeBox degreeBox(const Polygonal& shape) {
  // The same extremes Polygonal::boxHolds compares a point with.
  if (const auto* f = shape.frame()) return {f->west, f->east, f->south, f->north};
  const BoundingBox box = shape.boundingBox();
  return {box.west(), box.east(), box.south(), box.north()};
}

}  // namespace zanthe::internal
