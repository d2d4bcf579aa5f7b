// QLRuntime: property tables of registered classes, the stand-in for reading a class's property
// metadata at run time.
//
//   for (const QLProperty* p : QLRuntime::propertiesFor(*cls)) write(p->name, p->get(object));
//
// A table lists the properties of the class and of its bases, the root's first; a property that a
// subclass declares again under the same name keeps its base's position and takes the subclass's
// declaration.
#pragma once

#include <vector>

#include "legacy/infrastructure/notation/QLRuntimeClass.hpp"

namespace zanthe {

class QLRuntime {
 public:
  using PropertyTable = std::vector<const QLProperty*>;

  static PropertyTable propertiesFor(const QLRuntimeClass& cls, bool inherit = true);
  // The properties of `cls` and of its bases below `ancestor` (the ancestor's own excluded); all of
  // them when `ancestor` is not a base of `cls`.
  static PropertyTable propertiesFor(const QLRuntimeClass& cls, const QLRuntimeClass* ancestor);
};

}  // namespace zanthe
