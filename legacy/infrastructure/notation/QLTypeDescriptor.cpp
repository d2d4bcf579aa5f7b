/*
 * Implements the type descriptors and the places that intern them. Class descriptors sit inside
 * their class records, while the untyped, primitive and struct ones are created on first use and
 * never freed. Equality is identity, so each path has to return the same object for the same type.
 */
#include "legacy/infrastructure/notation/QLTypeDescriptor.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "legacy/infrastructure/notation/QLRuntimeClass.hpp"

namespace zanthe {

// Hashes the address, which agrees with isEqualToDescriptor comparing addresses.
std::size_t QLTypeDescriptor::hash() const {
  return std::hash<const void*>{}(this);
}

std::string QLClassTypeDescriptor::name() const {
  return klass_.name();
}

std::string QLClassTypeDescriptor::description() const {
  return "<QLClassTypeDescriptor: " + klass_.name() + ">";
}

const QLIdTypeDescriptor& QLIdTypeDescriptor::shared() {
  // A function-local static is initialized once even when threads race. As the object is never
  // deleted, references to it stay valid during static destruction too.
  static const QLIdTypeDescriptor* const descriptor = new QLIdTypeDescriptor();
  return *descriptor;
}

std::string_view toString(QLPrimitiveType type) {
  switch (type) {
    case QLPrimitiveType::boolean:
      return "bool";
    case QLPrimitiveType::integer:
      return "int64";
    case QLPrimitiveType::floating:
      return "double";
  }
  // Reached only by a value cast from outside the enumerators.
  return "unknown";
}

// Compares against toString instead of keeping a second table of names, so the two directions
// agree. A new kind must be added to this list, or its name gives nullopt.
std::optional<QLPrimitiveType> primitiveTypeFromString(std::string_view text) {
  for (auto type :
       {QLPrimitiveType::boolean, QLPrimitiveType::integer, QLPrimitiveType::floating}) {
    if (toString(type) == text) return type;
  }
  return std::nullopt;
}

const QLPrimitiveTypeDescriptor& QLPrimitiveTypeDescriptor::forType(QLPrimitiveType type) {
  static const QLPrimitiveTypeDescriptor* const boolean =
      new QLPrimitiveTypeDescriptor(QLPrimitiveType::boolean);
  static const QLPrimitiveTypeDescriptor* const integer =
      new QLPrimitiveTypeDescriptor(QLPrimitiveType::integer);
  static const QLPrimitiveTypeDescriptor* const floating =
      new QLPrimitiveTypeDescriptor(QLPrimitiveType::floating);
  switch (type) {
    case QLPrimitiveType::boolean:
      return *boolean;
    case QLPrimitiveType::integer:
      return *integer;
    case QLPrimitiveType::floating:
      return *floating;
  }
  return *integer;
}

std::string QLPrimitiveTypeDescriptor::description() const {
  return "<QLPrimitiveTypeDescriptor: " + name() + ">";
}

// Finds or creates the one descriptor of a struct name. Entries are never removed, so the returned
// reference stays valid after the lock is released.
const QLStructTypeDescriptor& QLStructTypeDescriptor::named(std::string_view structName) {
  // Never destroyed: descriptors are handed out as plain pointers for the process lifetime.
  static auto* const table =
      new std::map<std::string, std::unique_ptr<QLStructTypeDescriptor>, std::less<>>();
  static auto* const mutex = new std::mutex();
  std::lock_guard lock(*mutex);
  auto it = table->find(structName);
  if (it == table->end()) {
    std::string key(structName);
    // The constructor is private and std::make_unique could not reach it, hence the plain new.
    it =
        table
            ->emplace(key, std::unique_ptr<QLStructTypeDescriptor>(new QLStructTypeDescriptor(key)))
            .first;
  }
  return *it->second;
}

std::string QLStructTypeDescriptor::description() const {
  return "<QLStructTypeDescriptor: " + name_ + ">";
}

const QLTypeDescriptor* QLTypeDescriptorFromClass(const QLRuntimeClass& cls) {
  // Points into the class record itself, so it is valid only as long as the registry that owns the
  // record.
  return &cls.descriptor();
}

}  // namespace zanthe
