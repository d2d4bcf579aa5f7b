// QLIndexPathCollection and its two kinds: objects (QLIndexPathMap) or bare membership
// (QLIndexPathSet) stored under index paths, such as the rule a rule set keeps at section 2,
// position 0. The same classes serve the key-value observation code and the notation, which
// registers them with the type registry and writes them as trees of nodes.
//
//   auto map = std::make_shared<QLIndexPathMap>();
//   map->setObject(QLAny{std::string("rule")}, {2, 0});
//   map->enumerateIndicesUsingBlock([](const QLIndexPath& path, const QLAny& object) { ... });
//
// Paths are ordered lexicographically, which is the depth-first walk of the path tree with
// children in ascending index order: a path comes before the paths that extend it. The empty path
// is a valid path (the root). Setting an object at a path already held replaces it and counts
// once. In notation an index is written as the decimal text of a signed 32-bit integer, so indexes
// above INT32_MAX cannot be written. Not synchronized: the owner of the collection serializes its
// use.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "legacy/infrastructure/notation/QLObject.hpp"

namespace zanthe {

using QLIndexPath = std::vector<std::uint32_t>;

class QLIndexPathCollection : public QLObject {
 public:
  // How many paths the collection holds.
  virtual std::uint64_t count() const = 0;
};

class QLIndexPathSet : public QLIndexPathCollection {
 public:
  void addIndexPath(QLIndexPath path) { paths.insert(std::move(path)); }
  bool containsIndexPath(const QLIndexPath& path) const { return paths.contains(path); }
  std::uint64_t count() const override { return paths.size(); }

  // block(const QLIndexPath&), once per member path, in path order.
  template <class Block>
  void enumerateIndicesUsingBlock(const Block& block) const {
    for (const auto& path : paths) block(path);
  }

  std::set<QLIndexPath> paths;
};

class QLIndexPathMap : public QLIndexPathCollection {
 public:
  void setObject(QLAny object, QLIndexPath path) { objects[std::move(path)] = std::move(object); }
  // The object stored at `path`, or null when no stored path ends there (an inner node of a
  // longer path holds none).
  const QLAny* objectForIndexPath(const QLIndexPath& path) const {
    auto it = objects.find(path);
    return it != objects.end() ? &it->second : nullptr;
  }
  std::uint64_t count() const override { return objects.size(); }

  // block(const QLIndexPath&, const QLAny&), once per stored path, in path order.
  template <class Block>
  void enumerateIndicesUsingBlock(const Block& block) const {
    for (const auto& [path, object] : objects) block(path, object);
  }

  std::map<QLIndexPath, QLAny> objects;
};

}  // namespace zanthe
