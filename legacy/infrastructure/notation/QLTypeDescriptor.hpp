// QLTypeDescriptor and its kinds: the declared type of a value (a registered class, the untyped
// object type, a primitive, a struct), by which the notation serializer picks the type adapter
// for the value.
//
//   const QLTypeDescriptor* type = QLTypeDescriptorFromClass(*registry->classNamed("QLRuleSet"));
//   type->describedClass();  // the QLRuleSet class
//
// Descriptors are interned: one descriptor object per class (owned by the class record of its
// registry), per primitive kind and per struct name (both kept for the process lifetime), so two
// descriptors are equal exactly when they are the same object. "No type" is a null pointer.
//
// Threads: descriptors are immutable; the struct-name table is guarded by its own mutex.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zanthe {

class QLRuntimeClass;

class QLTypeDescriptor {
 public:
  virtual ~QLTypeDescriptor() = default;
  QLTypeDescriptor(const QLTypeDescriptor&) = delete;
  QLTypeDescriptor& operator=(const QLTypeDescriptor&) = delete;

  // The class a value of this type has, or null for the untyped, primitive and struct kinds.
  virtual const QLRuntimeClass* describedClass() const { return nullptr; }
  virtual std::string name() const = 0;
  // "<kind: name>", as error texts show a type.
  virtual std::string description() const = 0;
  bool isEqualToDescriptor(const QLTypeDescriptor& other) const { return this == &other; }
  std::size_t hash() const;

 protected:
  QLTypeDescriptor() = default;
};

class QLClassTypeDescriptor final : public QLTypeDescriptor {
 public:
  // Made only by the class record that owns it.
  explicit QLClassTypeDescriptor(const QLRuntimeClass& klass) : klass_(klass) {}
  const QLRuntimeClass* describedClass() const override { return &klass_; }
  const QLRuntimeClass& klass() const { return klass_; }
  std::string name() const override;
  std::string description() const override;

 private:
  const QLRuntimeClass& klass_;
};

class QLIdTypeDescriptor final : public QLTypeDescriptor {
 public:
  static const QLIdTypeDescriptor& shared();
  std::string name() const override { return "id"; }
  std::string description() const override { return "<QLIdTypeDescriptor: id>"; }

 private:
  QLIdTypeDescriptor() = default;
};

// The primitive kinds a property can be declared with; the codes are the values of
// `primitiveType`.
enum class QLPrimitiveType : std::int64_t { boolean = 1, integer = 2, floating = 3 };

std::string_view toString(QLPrimitiveType type);
std::optional<QLPrimitiveType> primitiveTypeFromString(std::string_view text);

class QLPrimitiveTypeDescriptor final : public QLTypeDescriptor {
 public:
  static const QLPrimitiveTypeDescriptor& forType(QLPrimitiveType type);
  QLPrimitiveType primitiveType() const { return type_; }
  std::string name() const override { return std::string(toString(type_)); }
  std::string description() const override;

 private:
  explicit QLPrimitiveTypeDescriptor(QLPrimitiveType type) : type_(type) {}
  QLPrimitiveType type_;
};

class QLStructTypeDescriptor final : public QLTypeDescriptor {
 public:
  static const QLStructTypeDescriptor& named(std::string_view structName);
  std::string name() const override { return name_; }
  std::string description() const override;

 private:
  explicit QLStructTypeDescriptor(std::string name) : name_(std::move(name)) {}
  std::string name_;
};

// The descriptor of `cls`: the same object on every call for the same class record.
const QLTypeDescriptor* QLTypeDescriptorFromClass(const QLRuntimeClass& cls);

}  // namespace zanthe
