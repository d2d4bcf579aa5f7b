// QLManagedObject: the base of the older layer's identified model objects (rule sets, actions,
// fences, beacons, devices), kept in managed-object caches by type and identifier.
//
//   class QLDevice : public QLManagedObjectOf<QLDevice> { using
//   QLManagedObjectOf::QLManagedObjectOf; }; auto placeholder =
//   QLManagedObject::createInstanceWithType(QLManagedObjectType::of<QLDevice>(), "d1");
//
// Two objects are equal when they are of the same type and have the same identifier. Not
// synchronized: an object is changed only by its owner (the engine queue).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/Date.hpp"

namespace zanthe {

class QLManagedObject;

// A managed-object class: its identity and how to make an instance with an identifier.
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

  std::type_index index() const { return index_; }
  std::shared_ptr<QLManagedObject> create(const std::string& id) const { return factory_(id); }
  bool operator==(const QLManagedObjectType& other) const { return index_ == other.index_; }

 private:
  std::type_index index_;
  Factory factory_;
};

class QLManagedObject {
 public:
  explicit QLManagedObject(std::string id = {}, Date creationTime = {})
      : id_(std::move(id)), creationTime_(creationTime) {}
  virtual ~QLManagedObject() = default;

  virtual const QLManagedObjectType& type() const = 0;

  const std::string& ID() const { return id_; }
  void setID(std::string id) { id_ = std::move(id); }
  Date creationTime() const { return creationTime_; }

  // Copies the state of `other` (of the same type) into this object; the base copies the
  // creation time.
  virtual void updateWith(const QLManagedObject& other) { creationTime_ = other.creationTime_; }

  bool isEqualToObject(const QLManagedObject& other) const {
    return type() == other.type() && id_ == other.id_;
  }

  // A new instance of `type` with the identifier `id`.
  static std::shared_ptr<QLManagedObject> createInstanceWithType(const QLManagedObjectType& type,
                                                                 const std::string& id) {
    return type.create(id);
  }

 private:
  std::string id_;
  Date creationTime_;
};

// The base of a concrete managed-object class T, which reports its own type.
template <class T>
class QLManagedObjectOf : public QLManagedObject {
 public:
  using QLManagedObject::QLManagedObject;
  const QLManagedObjectType& type() const override { return QLManagedObjectType::of<T>(); }
};

}  // namespace zanthe
