// Small model classes for the notation tests: a node with every kind of property (and a weak
// back edge), a shape family for inheritance, and a holder of shared objects and collections.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "legacy/infrastructure/notation/QLTypeRegistry.hpp"

namespace zanthe::notation_test {

struct Node : QLObject {
  std::string name;
  std::int64_t count = 0;
  std::int32_t small = 0;
  double weight = 0;
  bool flag = false;
  std::optional<std::string> note;
  std::shared_ptr<Node> next;
  std::weak_ptr<Node> parent;
  QLAny payload;
};

struct Shape : QLObject {
  std::string label;
};

struct Circle : Shape {
  double radius = 0;
};

// Registered as "QLRuleSet" so that the application-model class map's peer name reaches it.
struct RuleSet : QLObject {
  std::string name;
  std::shared_ptr<Shape> first;
  std::shared_ptr<Shape> second;
  std::shared_ptr<QLArray> values;
  std::shared_ptr<QLIndexPathSet> enabled;
  std::shared_ptr<QLIndexPathMap> rules;
  std::shared_ptr<RuleSet> child;
};

// Every value class in a typed property, the structs held by value.
struct Schedule : QLObject {
  std::shared_ptr<QLDate> start;
  QLIndexRange window;
  QLCoordinate2D position;
  std::shared_ptr<QLImage> icon;
  std::shared_ptr<QLIndexPathValue> path;
  std::shared_ptr<QLSet> tags;
  std::shared_ptr<QLOrderedSet> order;
  std::shared_ptr<QLDictionary> entries;
};

// A model object that a managed-object cache may hold.
struct Beacon : QLManagedObject {
  std::string name;
  std::shared_ptr<Shape> shape;
};

inline std::shared_ptr<const QLTypeRegistry> makeRegistry() {
  auto b = QLTypeRegistry::builder();
  b.addClass<Node>("TestNode")
      .property("name", &Node::name)
      .property("count", &Node::count)
      .property("small", &Node::small)
      .property("weight", &Node::weight)
      .property("flag", &Node::flag)
      .property("note", &Node::note)
      .property("next", &Node::next)
      .property("parent", &Node::parent)
      .property("payload", &Node::payload);
  b.addAbstractClass<Shape>("TestShape").property("label", &Shape::label);
  b.addClass<Circle, Shape>("TestCircle").property("radius", &Circle::radius);
  b.addClass<RuleSet>("QLRuleSet")
      .property("name", &RuleSet::name)
      .property("first", &RuleSet::first)
      .property("second", &RuleSet::second)
      .property("values", &RuleSet::values)
      .property("enabled", &RuleSet::enabled)
      .property("rules", &RuleSet::rules)
      .property("child", &RuleSet::child);
  b.addClass<Schedule>("TestSchedule")
      .property("start", &Schedule::start)
      .property("window", &Schedule::window)
      .property("position", &Schedule::position)
      .property("icon", &Schedule::icon)
      .property("path", &Schedule::path)
      .property("tags", &Schedule::tags)
      .property("order", &Schedule::order)
      .property("entries", &Schedule::entries);
  b.addClass<Beacon, QLManagedObject>("TestBeacon")
      .property("name", &Beacon::name)
      .property("shape", &Beacon::shape);
  return b.build();
}

inline std::shared_ptr<Circle> circle(std::string label, double radius) {
  auto c = std::make_shared<Circle>();
  c->label = std::move(label);
  c->radius = radius;
  return c;
}

// The collections hold objects; these give and take their elements in the serializer's QLAny form.
inline std::shared_ptr<QLArray> listOf(std::vector<QLAny> values) {
  auto list = std::make_shared<QLArray>();
  for (auto& value : values) list->items().push_back(QLElementFromAny(std::move(value)));
  return list;
}

inline std::vector<QLAny> anyOf(const std::vector<QLObjectPtr>& objects) {
  std::vector<QLAny> values;
  for (const auto& object : objects) values.push_back(QLAnyFromObject(object));
  return values;
}

inline std::vector<QLAny> anyItems(const QLArray& list) {
  return anyOf(list.items());
}
inline std::vector<QLAny> anyMembers(const QLSetBase& set) {
  return anyOf(set.members());
}

inline QLAny anyEntry(const QLDictionary& dictionary, const std::string& key) {
  auto it = dictionary.entries().find(key);
  return it != dictionary.entries().end() ? QLAnyFromObject(it->second) : QLAny{};
}

inline std::shared_ptr<QLDate> dateAt(double secondsSince1970) {
  return std::make_shared<QLDate>(Date::fromUnixTime(secondsSince1970));
}

template <class T>
std::shared_ptr<T> as(const QLAny& value) {
  return std::dynamic_pointer_cast<T>(objectOf(value));
}

}  // namespace zanthe::notation_test
