// QLRuntimeClass and QLProperty: the record a QLTypeRegistry keeps of one class, standing in for
// the class metadata C++ does not have at run time: its notation name, its base, how to create an
// empty instance and its own properties (name, declared type, getter, setter).
//
//   const QLRuntimeClass* cls = registry->classNamed("QLRuleSet");
//   QLObjectPtr empty = cls->createInstance();
//   for (const QLProperty* p : QLRuntime::propertiesFor(*cls)) p->get(*empty);
//
// Records are made by QLTypeRegistry::Builder and immutable once the registry is built; they live
// as long as their registry.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "legacy/infrastructure/notation/QLObject.hpp"
#include "legacy/infrastructure/notation/QLTypeDescriptor.hpp"
#include "platform/Error.hpp"

namespace zanthe {

struct QLProperty {
  std::string name;
  const QLTypeDescriptor* type = nullptr;
  // A back edge (a std::weak_ptr member): it keeps nothing alive, so measuring a graph's strong
  // links passes it by.
  bool weak = false;
  std::function<QLAny(const QLObject&)> get;
  // Fails with a `typeMismatch` notation error when the value does not fit the property; the
  // object is then unchanged.
  std::function<std::expected<void, Error>(QLObject&, QLAny)> set;
};

class QLRuntimeClass {
 public:
  using Factory = std::function<QLObjectPtr()>;

  QLRuntimeClass(std::string name, const QLRuntimeClass* superclass, Factory factory)
      : name_(std::move(name)),
        superclass_(superclass),
        factory_(std::move(factory)),
        descriptor_(*this) {}
  QLRuntimeClass(const QLRuntimeClass&) = delete;
  QLRuntimeClass& operator=(const QLRuntimeClass&) = delete;

  // The native class name, as references and written notation carry it.
  const std::string& name() const { return name_; }
  const QLRuntimeClass* superclass() const { return superclass_; }
  const QLClassTypeDescriptor& descriptor() const { return descriptor_; }
  // The properties this class declares itself, in registration order (see QLRuntime for the
  // inherited table).
  const std::vector<QLProperty>& ownProperties() const { return properties_; }
  // An abstract class (the root, a value class such as NSString) has no factory.
  bool isInstantiable() const { return static_cast<bool>(factory_); }
  QLObjectPtr createInstance() const { return factory_ ? factory_() : nullptr; }
  bool isSubclassOf(const QLRuntimeClass& ancestor) const {
    for (const QLRuntimeClass* c = this; c != nullptr; c = c->superclass_) {
      if (c == &ancestor) return true;
    }
    return false;
  }

 private:
  friend class QLTypeRegistry;
  std::string name_;
  const QLRuntimeClass* superclass_;
  Factory factory_;
  QLClassTypeDescriptor descriptor_;
  std::vector<QLProperty> properties_;
};

}  // namespace zanthe
