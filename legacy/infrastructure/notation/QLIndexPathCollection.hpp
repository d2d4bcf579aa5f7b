// QLIndexPathCollection and its two kinds: objects (QLIndexPathMap) or bare membership
// (QLIndexPathSet) stored under index paths, such as the rule a rule set keeps at section 2,
// position 0.
//
//   auto map = std::make_shared<QLIndexPathMap>();
//   map->set({2, 0}, QLAny{std::string("rule")});
//
// Paths are ordered lexicographically; the empty path is a valid path (the root). In notation an
// index is written as the decimal text of a signed 32-bit integer, so indexes above INT32_MAX
// cannot be written.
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
  virtual std::size_t count() const = 0;
};

class QLIndexPathSet : public QLIndexPathCollection {
 public:
  void add(QLIndexPath path) { paths.insert(std::move(path)); }
  bool contains(const QLIndexPath& path) const { return paths.contains(path); }
  std::size_t count() const override { return paths.size(); }
  std::set<QLIndexPath> paths;
};

class QLIndexPathMap : public QLIndexPathCollection {
 public:
  void set(QLIndexPath path, QLAny value) { objects[std::move(path)] = std::move(value); }
  const QLAny* find(const QLIndexPath& path) const {
    auto it = objects.find(path);
    return it != objects.end() ? &it->second : nullptr;
  }
  std::size_t count() const override { return objects.size(); }
  std::map<QLIndexPath, QLAny> objects;
};

}  // namespace zanthe
