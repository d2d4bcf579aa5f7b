// PackedTree: a static R-tree packed bottom-up over a list of boxes (sort-tile-recursive: by the
// centres along each axis in turn into tiles of kFanOut boxes), the storage and the box queries of
// DegreeBoxIndex and GeometryIndex. `Traits` says what a box is:
//
//   struct Traits {
//     using Box = ...;
//     static constexpr std::size_t kAxes = 2;
//     static double centre(const Box& box, std::size_t axis);
//     static Box unite(const Box& a, const Box& b);  // the least box holding both
//   };
//
//   PackedTree<Traits> tree(positions, boxes);
//   tree.collect([&](const Box& b) { return overlaps(b, query); }, found);
//
// Immutable after construction; queries may run on several threads at once.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace zanthe::internal {

template <class Traits>
class PackedTree {
 public:
  using Box = typename Traits::Box;
  static constexpr std::size_t kFanOut = 16;

  // A box covering the `count` boxes from `first` on in the level below.
  struct Node {
    Box box;
    std::size_t first;
    std::size_t count;
  };

  // The shape at each of `positions` by the box beside it.
  PackedTree(std::span<const std::size_t> positions, std::span<const Box> boxes);

  // Appends the positions of the shapes whose box `meets` accepts, in no particular order. A node
  // is entered only when `meets` accepts its box, so `meets` must accept every box that holds a
  // box it accepts.
  template <class Meets>
  void collect(Meets meets, std::vector<std::size_t>& found) const {
    if (!nodes_.empty() && meets(nodes_.back().box)) descend(nodes_.size() - 1, meets, found);
  }

  bool empty() const { return leaves_.empty(); }
  // The levels of nodes from the one over the leaves up to the root (last).
  const std::vector<Node>& nodes() const { return nodes_; }
  // Whether the children of nodes()[node] are leaves (else nodes).
  bool coversLeaves(std::size_t node) const { return node < leafParents_; }
  // The shapes' boxes and positions, in packing order.
  const std::vector<Box>& leaves() const { return leaves_; }
  const std::vector<std::size_t>& positions() const { return positions_; }

 private:
  struct Keyed {
    std::uint32_t key;
    std::uint32_t index;
  };

  static std::vector<Keyed> packingOrder(std::span<const Box> boxes);
  static void sortByKey(std::vector<Keyed>& items, std::vector<Keyed>& spare);
  static std::vector<Node> group(std::span<const Box> below, std::size_t base);

  // REQUIRES: `meets` accepts the box of nodes_[node].
  template <class Meets>
  void descend(std::size_t node, Meets meets, std::vector<std::size_t>& found) const {
    // Held in locals: appending to `found` could otherwise change them, as far as the compiler
    // knows.
    const Node* nodes = nodes_.data();
    const std::size_t first = nodes[node].first, end = first + nodes[node].count;
    if (node < leafParents_) {
      const Box* leaves = leaves_.data();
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

  std::vector<Box> leaves_;
  std::vector<std::size_t> positions_;
  std::vector<Node> nodes_;
  std::size_t leafParents_ = 0;  // the first leafParents_ nodes cover leaves, the others nodes
};

template <class Traits>
PackedTree<Traits>::PackedTree(std::span<const std::size_t> positions, std::span<const Box> boxes) {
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
  std::vector<Node> level = group(leaves_, 0);
  nodes_.reserve(level.size() + level.size() / (kFanOut - 1) + 1);
  std::vector<Box> levelBoxes;
  for (bool first = true; level.size() > 1; first = false) {
    levelBoxes.clear();
    for (const auto& node : level) levelBoxes.push_back(node.box);
    const auto order = packingOrder(levelBoxes);
    const std::size_t base = nodes_.size();
    for (const auto& item : order) nodes_.push_back(level[item.index]);
    if (first) leafParents_ = nodes_.size();
    levelBoxes.clear();
    for (std::size_t k = base; k < nodes_.size(); ++k) levelBoxes.push_back(nodes_[k].box);
    level = group(levelBoxes, base);
  }
  nodes_.push_back(level.front());  // the root
  if (leafParents_ == 0) leafParents_ = nodes_.size();
}

// Sorts by key, equal keys in their given order (least significant byte first, a counting pass per
// byte that is not the same for all).
template <class Traits>
void PackedTree<Traits>::sortByKey(std::vector<Keyed>& items, std::vector<Keyed>& spare) {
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

// The order in which to pack `boxes`: by the centres along the first axis into slabs, each slab
// along the next axis, and so on, the runs sized so that the last axis cuts tiles of kFanOut, which
// make compact nodes. Centres are placed on a 65 536-cell grid over their extent on each axis.
template <class Traits>
auto PackedTree<Traits>::packingOrder(std::span<const Box> boxes) -> std::vector<Keyed> {
  constexpr std::size_t kAxes = Traits::kAxes;
  const std::size_t n = boxes.size();
  const std::size_t tiles = (n + kFanOut - 1) / kFanOut;
  const auto perAxis = static_cast<std::size_t>(
      std::ceil(std::pow(static_cast<double>(tiles), 1.0 / static_cast<double>(kAxes))));
  // Indices fit in 32 bits: 2^32 boxes would not fit in memory beside their shapes.
  std::vector<Keyed> order(n), spare;
  std::vector<double> centres(n);
  std::size_t run = kFanOut;
  for (std::size_t axis = 1; axis < kAxes; ++axis) run *= perAxis;
  for (std::size_t axis = 0; axis < kAxes; ++axis) {
    for (std::size_t k = 0; k < n; ++k) centres[k] = Traits::centre(boxes[k], axis);
    const auto [low, high] = std::minmax_element(centres.begin(), centres.end());
    constexpr double kCells = 0xFFFF;
    const double scale = *high > *low ? kCells / (*high - *low) : 0;
    const double from = *low;
    const auto cell = [&](std::size_t k) {
      const double c = (centres[k] - from) * scale;
      // Not within the grid only for a box that is not finite: it goes anywhere.
      return c >= 0 && c <= kCells ? static_cast<std::uint32_t>(c) : 0u;
    };
    if (axis == 0) {
      for (std::size_t k = 0; k < n; ++k) order[k] = {cell(k), static_cast<std::uint32_t>(k)};
    } else {
      // The runs of the previous axes stay together, in their order.
      for (std::size_t rank = 0; rank < n; ++rank) {
        auto& item = order[rank];
        const auto runIndex = static_cast<std::uint32_t>(std::min<std::size_t>(rank / run, 0xFFFF));
        item.key = runIndex << 16 | cell(item.index);
      }
      run /= perAxis;
    }
    sortByKey(order, spare);
  }
  return order;
}

template <class Traits>
auto PackedTree<Traits>::group(std::span<const Box> below, std::size_t base) -> std::vector<Node> {
  std::vector<Node> level;
  level.reserve((below.size() + kFanOut - 1) / kFanOut);
  for (std::size_t first = 0; first < below.size(); first += kFanOut) {
    const std::size_t count = std::min(kFanOut, below.size() - first);
    Box box = below[first];
    for (std::size_t k = first + 1; k < first + count; ++k) box = Traits::unite(box, below[k]);
    level.push_back({box, base + first, count});
  }
  return level;
}

}  // namespace zanthe::internal
