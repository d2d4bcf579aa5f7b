/*
 * Builds selection trees out of comparisons, combinations and negations, tests them against
 * managed objects and renders them as text. The factories wrap a node in a Predicate whose tree is
 * const from then on, so evaluation and rendering only read it. Both visit the node's variant and
 * recurse into the operands until they reach a comparison. There evaluation looks up the object's
 * attribute by key and passes it to holds, while rendering joins the key, the operator's symbol
 * and the described value.
 */
#include "platform/objectstore/Predicate.hpp"

#include "platform/json/Encoder.hpp"

namespace zanthe {
namespace {

// An empty comparison result means the two values have no common order: notEqual is then true and
// the other five operators are false. A result of unordered, as a NaN gives, ends the same way.
bool holds(Predicate::Operator op, const AttributeValue& actual, const AttributeValue& expected) {
  const auto o = compareAttributeValues(actual, expected);
  const bool isEqual = o && *o == std::partial_ordering::equivalent;
  // Nulls are kept out of the four ordering operators here, so null <= null is false even if the
  // comparison calls the two equivalent. Equality does not pass through this check.
  const bool ordered = o && !std::holds_alternative<std::monostate>(actual) &&
                       !std::holds_alternative<std::monostate>(expected);
  switch (op) {
    case Predicate::Operator::equal:
      return isEqual;
    case Predicate::Operator::notEqual:
      return !isEqual;
    case Predicate::Operator::less:
      return ordered && *o == std::partial_ordering::less;
    case Predicate::Operator::lessOrEqual:
      return ordered && (*o == std::partial_ordering::less || isEqual);
    case Predicate::Operator::greater:
      return ordered && *o == std::partial_ordering::greater;
    case Predicate::Operator::greaterOrEqual:
      return ordered && (*o == std::partial_ordering::greater || isEqual);
  }
  // Reached only when op holds a value outside the enumerators.
  return false;
}

std::string_view symbol(Predicate::Operator op) {
  switch (op) {
    case Predicate::Operator::equal:
      return "==";
    case Predicate::Operator::notEqual:
      return "!=";
    case Predicate::Operator::less:
      return "<";
    case Predicate::Operator::lessOrEqual:
      return "<=";
    case Predicate::Operator::greater:
      return ">";
    case Predicate::Operator::greaterOrEqual:
      return ">=";
  }
  return "?";
}

std::string describe(const AttributeValue& v) {
  return std::visit(
      [](const auto& value) -> std::string {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return "nil";
        } else if constexpr (std::is_same_v<T, bool>) {
          return value ? "YES" : "NO";
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return std::to_string(value);
        } else if constexpr (std::is_same_v<T, double>) {
          // std::to_string would print six fixed decimals and turn 0.0000001 into 0.000000, so
          // doubles go through the JSON encoder.
          return json::encodeText(json::Value(value));
        } else if constexpr (std::is_same_v<T, std::string>) {
          return json::encodeText(json::Value(value));
        } else if constexpr (std::is_same_v<T, Date>) {
          return "CAST(" + json::encodeText(json::Value(value.secondsSinceReferenceDate)) +
                 ", \"NSDate\")";
        } else if constexpr (std::is_same_v<T, Uuid>) {
          return value.toString();
        } else {
          // Only the length of a byte value is shown: 16 bytes give "<16 bytes>".
          return std::string("<").append(std::to_string(value.size())).append(" bytes>");
        }
      },
      v);
}

}  // namespace

Predicate Predicate::compare(std::string key, Operator op, AttributeValue value) {
  return Predicate(Comparison{std::move(key), op, std::move(value)});
}

Predicate Predicate::all(std::vector<Predicate> operands) {
  return Predicate(Combination{Compound::conjunction, std::move(operands)});
}

Predicate Predicate::any(std::vector<Predicate> operands) {
  return Predicate(Combination{Compound::disjunction, std::move(operands)});
}

Predicate Predicate::negation(Predicate operand) {
  // The inner braces make a vector of exactly one element, which evaluate and description rely on
  // when they call front() without a check.
  return Predicate(Negation{{std::move(operand)}});
}

bool Predicate::evaluate(const ManagedObject& object) const {
  return std::visit(
      [&](const auto& n) -> bool {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, Comparison>) {
          return holds(n.op, object.attributeValue(n.key), n.value);
        } else if constexpr (std::is_same_v<T, Combination>) {
          if (n.kind == Compound::conjunction) {
            // The first false operand ends the walk, so the attributes of later operands are not
            // read. An empty list skips the loop and yields true.
            for (const auto& p : n.operands) {
              if (!p.evaluate(object)) return false;
            }
            return true;
          }
          for (const auto& p : n.operands) {
            if (p.evaluate(object)) return true;
          }
          return false;
        } else {
          return !n.operand.front().evaluate(object);
        }
      },
      node());
}

std::string Predicate::description() const {
  return std::visit(
      [](const auto& n) -> std::string {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, Comparison>) {
          return n.key + " " + std::string(symbol(n.op)) + " " + describe(n.value);
        } else if constexpr (std::is_same_v<T, Combination>) {
          if (n.operands.empty()) {
            return n.kind == Compound::conjunction ? "TRUEPREDICATE" : "FALSEPREDICATE";
          }
          const char* glue = n.kind == Compound::conjunction ? " AND " : " OR ";
          std::string text;
          for (std::size_t i = 0; i < n.operands.size(); ++i) {
            if (i > 0) text += glue;
            // Only combinations get parentheses, because a negation prints its own and a
            // comparison needs none. Chaining a && b && c nests to the left and so prints "(a AND
            // b) AND c".
            const bool nested = std::holds_alternative<Combination>(n.operands[i].node());
            if (nested) text += '(';
            text += n.operands[i].description();
            if (nested) text += ')';
          }
          return text;
        } else {
          return std::string("NOT (").append(n.operand.front().description()).append(")");
        }
      },
      node());
}

}  // namespace zanthe
