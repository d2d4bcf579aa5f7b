/*
 * Builds property tables by walking a class's superclass chain and merging what each class
 * declares itself; the entries point into the class records, so a table must not outlive their
 * registry.
 */
#include "legacy/infrastructure/notation/QLRuntime.hpp"

#include <algorithm>

namespace zanthe {

QLRuntime::PropertyTable QLRuntime::propertiesFor(const QLRuntimeClass& cls, bool inherit) {
  if (!inherit) {
    PropertyTable table;
    for (const auto& p : cls.ownProperties()) table.push_back(&p);
    return table;
  }
  return propertiesFor(cls, nullptr);
}

QLRuntime::PropertyTable QLRuntime::propertiesFor(const QLRuntimeClass& cls,
                                                  const QLRuntimeClass* ancestor) {
  std::vector<const QLRuntimeClass*> chain;
  for (const QLRuntimeClass* c = &cls; c != nullptr && c != ancestor; c = c->superclass()) {
    chain.push_back(c);
  }
  PropertyTable table;
  // The chain was gathered from the class upwards, so it is read backwards to put the root first.
  // With a base declaring a, b and a subclass b, c, the table is a, the subclass's b, c.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const auto& p : (*it)->ownProperties()) {
      auto same = std::ranges::find(table, p.name, &QLProperty::name);
      if (same != table.end()) {
        *same = &p;
      } else {
        table.push_back(&p);
      }
    }
  }
  return table;
}

}  // namespace zanthe
