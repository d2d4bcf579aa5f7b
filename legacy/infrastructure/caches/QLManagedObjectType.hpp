// QLManagedObjectType: a managed-object class as the caches know it — its identity, and how to
// make an instance of it with an identifier (the caches' placeholders).
//
//   const auto& type = QLManagedObjectType::of<QLDevice>();
//   auto placeholder = type.create("d1");   // a QLDevice whose ID is "d1"
//
// The objects themselves are the older layer's one `QLManagedObject` (the notation's model base);
// a cache files an object under its dynamic type and its identifier.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "legacy/infrastructure/notation/QLManagedObject.hpp"

namespace zanthe {

class QLManagedObjectType {
 public:
  using Factory = std::function<std::shared_ptr<QLManagedObject>(const std::string& id)>;

  QLManagedObjectType(std::type_index index, Factory factory)
      : index_(index), factory_(std::move(factory)) {}

  template <class T>
  static const QLManagedObjectType& of() {
    static const QLManagedObjectType type(typeid(T), [](const std::string& id) {
      return std::static_pointer_cast<QLManagedObject>(std::make_shared<T>(id));
    });
    return type;
  }

  // The dynamic type of `object`; it makes no instances (`create` answers null).
  static QLManagedObjectType ofObject(const QLManagedObject& object) {
    return QLManagedObjectType(typeid(object), nullptr);
  }

  std::type_index index() const { return index_; }
  std::shared_ptr<QLManagedObject> create(const std::string& id) const {
    return factory_ ? factory_(id) : nullptr;
  }
  bool operator==(const QLManagedObjectType& other) const { return index_ == other.index_; }

 private:
  std::type_index index_;
  Factory factory_;
};

// The identifier a cache files `object` under (an object without one is filed under "").
inline std::string QLCacheKeyOf(const QLManagedObject& object) {
  return object.ID().value_or(std::string());
}

}  // namespace zanthe
