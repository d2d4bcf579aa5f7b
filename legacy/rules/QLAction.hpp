// QLAction: the base of what a rule does when it fires or a rule set starts or ends (zone
// check-in and check-out, notifications, messages, URLs). Kinds that can be unusable also declare
// QLPValidatable; the rule-set cleaning removes those that are not valid.
//
//   class QLMessageAction : public QLClass<QLMessageAction, QLAction>, public QLPValidatable {...};
#pragma once

#include "legacy/rules/objects/QLManagedObject.hpp"

namespace zanthe {

class QLAction : public QLClass<QLAction, QLManagedObject> {
 public:
  static constexpr std::string_view kClassName = "QLAction";
  using QLClass::QLClass;

  // The same class and identifier. Not declared as deep comparison: deep comparison treats a
  // plain QLAction as a value of unknown kind.
  bool isDeepEqual(const QLObject& other) const {
    const auto* action = dynamic_cast<const QLAction*>(&other);
    return action != nullptr && className() == other.className() && ID() == action->ID();
  }
};

}  // namespace zanthe
