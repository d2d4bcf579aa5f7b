// QLManagedObject: the base of the older layer's stored model objects (actions, rule sets,
// fences, beacons, devices): an identifier and the time it was made. A managed-object cache knows
// them by class and identifier; the registry's built-in class "QLManagedObject" carries the
// properties "ID" and "creationTime" (seconds since 1970), so every subclass writes and reads them.
//
//   class QLMyAction : public QLClass<QLMyAction, QLAction> { ... };
//   action->ID();  // "5C1B..."
#pragma once

#include <array>
#include <optional>
#include <string>
#include <typeinfo>

#include "legacy/infrastructure/notation/QLObject.hpp"
#include "platform/Date.hpp"

namespace zanthe {

class QLManagedObject : public QLClass<QLManagedObject> {
 public:
  static constexpr std::string_view kClassName = "QLManagedObject";
  static constexpr std::array<std::string_view, 2> kProperties{"ID", "creationTime"};

  QLManagedObject() = default;
  explicit QLManagedObject(std::optional<std::string> id) : id_(std::move(id)) {}

  const std::optional<std::string>& ID() const { return id_; }
  void setID(std::optional<std::string> id) { id_ = std::move(id); }
  const std::optional<Date>& creationTime() const { return creationTime_; }
  void setCreationTime(std::optional<Date> time) { creationTime_ = time; }

  // Copies the state of `other` (an object of the same class) into this one, so a cache can
  // refresh the instance it hands out instead of replacing it; the base copies the creation
  // time, subclasses add their own state.
  virtual void updateWith(const QLManagedObject& other) { creationTime_ = other.creationTime_; }

  // Same class and same identifier.
  bool isEqualToObject(const QLManagedObject& other) const {
    return typeid(*this) == typeid(other) && id_ == other.id_;
  }

 private:
  std::optional<std::string> id_;
  std::optional<Date> creationTime_;
};

}  // namespace zanthe
