// QLArray, QLDictionary, QLSet and QLOrderedSet: the collections of an object graph. Their
// elements carry no declared type: each is written and read as what it is.
//
//   auto list = std::make_shared<QLArray>();
//   list->items = {QLAny{std::int64_t{1}}, QLAny{std::string("two")}};
//
// A dictionary keeps its entries in insertion order (the order they are written in); keys are
// unique, `set` replaces the value of a key already there. A set holds each member once: scalars
// are the same member when their values are equal, objects only when they are the same object.
// QLSet makes no promise about its order; QLOrderedSet keeps the order members were added in.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "legacy/infrastructure/notation/QLObject.hpp"

namespace zanthe {

class QLArray : public QLObject {
 public:
  QLArray() = default;
  explicit QLArray(std::vector<QLAny> values) : items(std::move(values)) {}
  std::vector<QLAny> items;
};

class QLDictionary : public QLObject {
 public:
  using Entry = std::pair<std::string, QLAny>;

  void set(std::string key, QLAny value) {
    auto it = std::ranges::find(entries, key, &Entry::first);
    if (it != entries.end()) {
      it->second = std::move(value);
    } else {
      entries.emplace_back(std::move(key), std::move(value));
    }
  }

  const QLAny* find(const std::string& key) const {
    auto it = std::ranges::find(entries, key, &Entry::first);
    return it != entries.end() ? &it->second : nullptr;
  }

  std::vector<Entry> entries;
};

class QLSetBase : public QLObject {
 public:
  // False when an equal member is already there.
  bool add(QLAny member) {
    if (contains(member)) return false;
    members.push_back(std::move(member));
    return true;
  }
  bool contains(const QLAny& member) const {
    return std::ranges::find(members, member) != members.end();
  }
  std::size_t count() const { return members.size(); }
  std::vector<QLAny> members;

 protected:
  QLSetBase() = default;
};

class QLSet : public QLSetBase {};

class QLOrderedSet : public QLSetBase {};

}  // namespace zanthe
