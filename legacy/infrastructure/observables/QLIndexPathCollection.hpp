// QLIndexPathMap<T> and QLIndexPathSet: collections keyed by index paths (sequences of unsigned
// indices), kept as a tree with one node per index. The map holds one object per path, the set
// holds paths.
//
//   QLIndexPathMap<std::string> map;
//   map.setObject("b", {0, 2});
//   map.enumerateIndicesUsingBlock([](const QLIndexPath& path, const std::string& s) { ... });
//
// Enumeration walks the tree depth first, children in ascending index order, and hands the block
// each path that ends at a node (with its object for the map). Not synchronized: the owner of the
// collection serializes its use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// In a namespace of their own: the notation's object collections of the same names
// (notation/QLIndexPathCollection.hpp) are other classes, and one program holds both.
namespace zanthe::observables {

using QLIndexPath = std::vector<std::uint64_t>;

template <class T>
class QLIndexPathNode {
 public:
  std::optional<T> object;
  std::map<std::uint64_t, std::unique_ptr<QLIndexPathNode>> children;
  bool terminated = false;
};

template <class T>
class QLIndexPathCollection {
 public:
  std::uint64_t count() const { return count_; }

 protected:
  using Node = QLIndexPathNode<T>;

  Node& nodeFor(const QLIndexPath& path) {
    Node* node = &root_;
    for (auto index : path) {
      auto& child = node->children[index];
      if (!child) child = std::make_unique<Node>();
      node = child.get();
    }
    return *node;
  }

  const Node* find(const QLIndexPath& path) const {
    const Node* node = &root_;
    for (auto index : path) {
      auto it = node->children.find(index);
      if (it == node->children.end()) return nullptr;
      node = it->second.get();
    }
    return node;
  }

  // Marks the node of `path` terminated; true when it was not.
  bool terminate(Node& node) {
    if (node.terminated) return false;
    node.terminated = true;
    ++count_;
    return true;
  }

  template <class Block>
  void enumerateIndicesUsingBlock(const Block& block, QLIndexPath& indexPath,
                                  const Node& node) const {
    if (node.terminated) block(indexPath, node);
    for (const auto& [index, child] : node.children) {
      indexPath.push_back(index);
      enumerateIndicesUsingBlock(block, indexPath, *child);
      indexPath.pop_back();
    }
  }

  template <class Block>
  void walk(const Block& block) const {
    QLIndexPath path;
    enumerateIndicesUsingBlock(block, path, root_);
  }

 private:
  Node root_;
  std::uint64_t count_ = 0;
};

template <class T>
class QLIndexPathMap : public QLIndexPathCollection<T> {
 public:
  void setObject(T object, const QLIndexPath& path) {
    auto& node = this->nodeFor(path);
    this->terminate(node);
    node.object = std::move(object);
  }

  const T* objectForIndexPath(const QLIndexPath& path) const {
    const auto* node = this->find(path);
    return node && node->terminated ? &*node->object : nullptr;
  }

  // block(const QLIndexPath&, const T&)
  template <class Block>
  void enumerateIndicesUsingBlock(const Block& block) const {
    this->walk([&](const QLIndexPath& path, const auto& node) { block(path, *node.object); });
  }
};

class QLIndexPathSet : public QLIndexPathCollection<bool> {
 public:
  void addIndexPath(const QLIndexPath& path) { terminate(nodeFor(path)); }

  bool containsIndexPath(const QLIndexPath& path) const {
    const auto* node = find(path);
    return node && node->terminated;
  }

  // block(const QLIndexPath&)
  template <class Block>
  void enumerateIndicesUsingBlock(const Block& block) const {
    walk([&](const QLIndexPath& path, const auto&) { block(path); });
  }
};

}  // namespace zanthe::observables
