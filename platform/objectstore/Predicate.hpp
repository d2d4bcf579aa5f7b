// Predicate: which objects a fetch selects, as a tree of comparisons of attributes with values.
// It is data, never text to be parsed, so a store turns it into a query with bound parameters.
//
//   Predicate p = Predicate::equal("zoneInfoIdString", id) && Predicate::equal("uniqueIdString",
//   u); bool selected = p.evaluate(object);
//
// Immutable value; copies share their tree.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/objectstore/ManagedObject.hpp"

namespace zanthe {

class Predicate {
 public:
  enum class Operator { equal, notEqual, less, lessOrEqual, greater, greaterOrEqual };
  enum class Compound { conjunction, disjunction };

  struct Comparison {
    std::string key;
    Operator op = Operator::equal;
    AttributeValue value;
  };
  struct Combination {
    Compound kind = Compound::conjunction;
    std::vector<Predicate> operands;
  };
  struct Negation {
    std::vector<Predicate> operand;  // exactly one
  };
  using Node = std::variant<Comparison, Combination, Negation>;

  static Predicate compare(std::string key, Operator op, AttributeValue value);
  static Predicate equal(std::string key, AttributeValue value) {
    return compare(std::move(key), Operator::equal, std::move(value));
  }
  // With no operands, a conjunction selects everything and a disjunction nothing.
  static Predicate all(std::vector<Predicate> operands);
  static Predicate any(std::vector<Predicate> operands);
  static Predicate negation(Predicate operand);

  const Node& node() const { return *node_; }

  // Numbers (integers, doubles) compare by value; other values only with their own kind, so a
  // text never equals a UUID. An ordering between values of different kinds, or with a null, is
  // false. `notEqual` is the negation of `equal`.
  bool evaluate(const ManagedObject& object) const;

  // Readable text for logs, e.g. `zoneId == "A1" AND count > 3`.
  std::string description() const;

 private:
  explicit Predicate(Node node) : node_(std::make_shared<const Node>(std::move(node))) {}

  std::shared_ptr<const Node> node_;
};

inline Predicate operator&&(Predicate a, Predicate b) {
  return Predicate::all({std::move(a), std::move(b)});
}
inline Predicate operator||(Predicate a, Predicate b) {
  return Predicate::any({std::move(a), std::move(b)});
}
inline Predicate operator!(Predicate a) {
  return Predicate::negation(std::move(a));
}

}  // namespace zanthe
