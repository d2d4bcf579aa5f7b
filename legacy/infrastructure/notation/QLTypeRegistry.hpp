// QLTypeRegistry: the explicit table of the classes an object graph may hold, with their
// notation names, bases and properties. The serializer resolves a class name only here (after
// the class maps have turned a peer's name into a native one) and creates objects only through
// the factories registered here.
//
//   auto builder = QLTypeRegistry::builder();  // the root and the collection and value classes
//   builder.addClass<QLRuleSet>("QLRuleSet").property("name", &QLRuleSet::name);
//   std::shared_ptr<const QLTypeRegistry> registry = builder.build();
//
// A registry is built once, before first use, and is immutable afterwards: any number of
// serializers on any threads may share it. Misuse while building (a name or C++ type registered
// twice, a base or a property's class that is not registered) throws std::logic_error from
// `build`.
//
// Property members may be bool, an integer type, a floating type, std::string, Date (seconds
// since 1970), std::optional of those, std::shared_ptr or std::weak_ptr of a registered class (or
// of QLObject, the untyped object) and QLAny (untyped). A class whose state is private registers
// a getter and setter pair instead of a member. A QLNumber or QLString object in an untyped place
// is written as the number or text it holds, and a number or text read into an object property
// becomes one. Use std::weak_ptr for back edges of a graph so that a cycle does
// not keep itself alive.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "legacy/infrastructure/notation/QLCollection.hpp"
#include "legacy/infrastructure/notation/QLIndexPathCollection.hpp"
#include "legacy/infrastructure/notation/QLManagedObject.hpp"
#include "legacy/infrastructure/notation/QLNotationError.hpp"
#include "legacy/infrastructure/notation/QLRuntimeClass.hpp"
#include "legacy/infrastructure/notation/QLValueObjects.hpp"
#include "legacy/infrastructure/notation/QLValues.hpp"
#include "platform/Date.hpp"

namespace zanthe {

class QLTypeRegistry;

namespace internal {

template <class M>
struct QLPropertyTraits;

template <>
struct QLPropertyTraits<bool> {
  static const QLTypeDescriptor* type(const QLTypeRegistry&) {
    return &QLPrimitiveTypeDescriptor::forType(QLPrimitiveType::boolean);
  }
  static QLAny toAny(bool v) { return v; }
  static bool fromAny(const QLAny& a, bool& out) {
    if (const auto* v = std::get_if<bool>(&a)) return out = *v, true;
    return false;
  }
};

template <std::integral M>
requires(!std::same_as<M, bool>) struct QLPropertyTraits<M> {
  static const QLTypeDescriptor* type(const QLTypeRegistry&) {
    return &QLPrimitiveTypeDescriptor::forType(QLPrimitiveType::integer);
  }
  static QLAny toAny(M v) { return static_cast<std::int64_t>(v); }
  static bool fromAny(const QLAny& a, M& out) {
    const auto* v = std::get_if<std::int64_t>(&a);
    if (v == nullptr || !std::in_range<M>(*v)) return false;
    out = static_cast<M>(*v);
    return true;
  }
};

template <std::floating_point M>
struct QLPropertyTraits<M> {
  static const QLTypeDescriptor* type(const QLTypeRegistry&) {
    return &QLPrimitiveTypeDescriptor::forType(QLPrimitiveType::floating);
  }
  static QLAny toAny(M v) { return static_cast<double>(v); }
  static bool fromAny(const QLAny& a, M& out) {
    if (const auto* d = std::get_if<double>(&a)) return out = static_cast<M>(*d), true;
    if (const auto* i = std::get_if<std::int64_t>(&a)) return out = static_cast<M>(*i), true;
    return false;
  }
};

const QLTypeDescriptor* stringDescriptor(const QLTypeRegistry& registry);
const QLTypeDescriptor* classDescriptor(const QLTypeRegistry& registry, std::type_index type);

template <>
struct QLPropertyTraits<std::string> {
  static const QLTypeDescriptor* type(const QLTypeRegistry& r) { return stringDescriptor(r); }
  static QLAny toAny(const std::string& v) { return v; }
  static bool fromAny(const QLAny& a, std::string& out) {
    if (const auto* v = std::get_if<std::string>(&a)) return out = *v, true;
    return false;
  }
};

template <>
struct QLPropertyTraits<Date> {
  static const QLTypeDescriptor* type(const QLTypeRegistry&) {
    return &QLPrimitiveTypeDescriptor::forType(QLPrimitiveType::floating);
  }
  static QLAny toAny(const Date& v) { return v.unixTime(); }
  static bool fromAny(const QLAny& a, Date& out) {
    double seconds = 0;
    if (!QLPropertyTraits<double>::fromAny(a, seconds)) return false;
    out = Date::fromUnixTime(seconds);
    return true;
  }
};

template <class M>
struct QLPropertyTraits<std::optional<M>> {
  static const QLTypeDescriptor* type(const QLTypeRegistry& r) {
    return QLPropertyTraits<M>::type(r);
  }
  static QLAny toAny(const std::optional<M>& v) {
    return v ? QLPropertyTraits<M>::toAny(*v) : QLAny{};
  }
  static bool fromAny(const QLAny& a, std::optional<M>& out) {
    if (isNil(a)) return out.reset(), true;
    M value{};
    if (!QLPropertyTraits<M>::fromAny(a, value)) return false;
    out = std::move(value);
    return true;
  }
};

template <std::derived_from<QLObject> U>
const QLTypeDescriptor* objectDescriptor(const QLTypeRegistry& r) {
  if constexpr (std::same_as<U, QLObject>) {
    return &QLIdTypeDescriptor::shared();
  } else {
    return classDescriptor(r, typeid(U));
  }
}

template <std::derived_from<QLObject> U>
bool castObject(const QLAny& a, std::shared_ptr<U>& out) {
  if (isNil(a)) return out.reset(), true;
  auto object = QLObjectFromAny(a);
  if (object == nullptr) return false;
  auto typed = std::dynamic_pointer_cast<U>(object);
  if (typed == nullptr) return false;
  out = std::move(typed);
  return true;
}

template <std::derived_from<QLObject> U>
struct QLPropertyTraits<std::shared_ptr<U>> {
  static const QLTypeDescriptor* type(const QLTypeRegistry& r) { return objectDescriptor<U>(r); }
  static QLAny toAny(const std::shared_ptr<U>& v) { return QLAnyFromObject(v); }
  static bool fromAny(const QLAny& a, std::shared_ptr<U>& out) { return castObject(a, out); }
};

template <std::derived_from<QLObject> U>
struct QLPropertyTraits<std::weak_ptr<U>> {
  static const QLTypeDescriptor* type(const QLTypeRegistry& r) { return objectDescriptor<U>(r); }
  static QLAny toAny(const std::weak_ptr<U>& v) { return QLAnyFromObject(v.lock()); }
  static bool fromAny(const QLAny& a, std::weak_ptr<U>& out) {
    std::shared_ptr<U> strong;
    if (!castObject(a, strong)) return false;
    out = strong;
    return true;
  }
};

// A list of objects of one class, written as a list (an NSMutableArray); every element read
// back must be of that class.
template <std::derived_from<QLObject> U>
struct QLPropertyTraits<std::vector<std::shared_ptr<U>>> {
  static const QLTypeDescriptor* type(const QLTypeRegistry& r) {
    return objectDescriptor<QLArray>(r);
  }
  static QLAny toAny(const std::vector<std::shared_ptr<U>>& v) {
    auto list = std::make_shared<QLArray>();
    for (const auto& element : v)
      list->items().push_back(element ? QLObjectPtr(element) : QLNull::null());
    return QLObjectPtr(std::move(list));
  }
  static bool fromAny(const QLAny& a, std::vector<std::shared_ptr<U>>& out) {
    if (isNil(a)) return out.clear(), true;
    auto list = std::dynamic_pointer_cast<QLArray>(objectOf(a));
    if (list == nullptr) return false;
    std::vector<std::shared_ptr<U>> elements;
    for (const auto& item : list->items()) {
      if (dynamic_cast<const QLNull*>(item.get()) != nullptr) {
        elements.push_back(nullptr);
        continue;
      }
      auto typed = std::dynamic_pointer_cast<U>(item);
      if (typed == nullptr) return false;
      elements.push_back(std::move(typed));
    }
    out = std::move(elements);
    return true;
  }
};

// A struct held by value (QLIndexRange, QLCoordinate2D): declared by its struct name, boxed as an
// object of its class while the serializer handles it.
template <class M>
concept QLStructValue = std::derived_from<M, QLObject> && std::copyable<M> && requires {
  { M::kStructName } -> std::convertible_to<std::string_view>;
};

template <QLStructValue M>
struct QLPropertyTraits<M> {
  static const QLTypeDescriptor* type(const QLTypeRegistry&) {
    return &QLStructTypeDescriptor::named(M::kStructName);
  }
  static QLAny toAny(const M& v) { return QLObjectPtr(std::make_shared<M>(v)); }
  static bool fromAny(const QLAny& a, M& out) {
    auto boxed = std::dynamic_pointer_cast<M>(objectOf(a));
    if (boxed == nullptr) return false;
    out = *boxed;
    return true;
  }
};

template <class M>
struct QLIsWeakMember : std::false_type {};
template <class U>
struct QLIsWeakMember<std::weak_ptr<U>> : std::true_type {};

template <>
struct QLPropertyTraits<QLAny> {
  static const QLTypeDescriptor* type(const QLTypeRegistry&) {
    return &QLIdTypeDescriptor::shared();
  }
  static QLAny toAny(const QLAny& v) {
    const auto* object = std::get_if<QLObjectPtr>(&v);
    return object != nullptr ? QLAnyFromObject(*object) : v;
  }
  static bool fromAny(const QLAny& a, QLAny& out) { return out = a, true; }
};

}  // namespace internal

class QLTypeRegistry {
 public:
  class Builder;

  template <class T>
  class ClassBuilder;

  class Builder {
   public:
    // REQUIRES: T default-constructible; Base is QLObject or a class registered before T.
    template <std::derived_from<QLObject> T, class Base = QLObject>
    requires std::derived_from<T, Base> && std::default_initializable<T> ClassBuilder<T> addClass(
        std::string name) {
      return add<T, Base>(std::move(name), [] { return std::make_shared<T>(); });
    }

    // A class whose empty instances `factory` makes (for classes without a default constructor).
    template <std::derived_from<QLObject> T, class Base = QLObject, std::invocable F>
    requires std::derived_from<T, Base> ClassBuilder<T> addClass(std::string name, F factory) {
      return add<T, Base>(std::move(name), [factory] { return QLObjectPtr(factory()); });
    }

    // A class that can be declared and met as a base but is never created from notation.
    template <std::derived_from<QLObject> T, class Base = QLObject>
    requires std::derived_from<T, Base> ClassBuilder<T> addAbstractClass(std::string name) {
      return add<T, Base>(std::move(name), nullptr);
    }

    // A second name under which the class `name` is found (e.g. the immutable form of a
    // collection class).
    Builder& addAlias(std::string alias, std::string name);

    std::shared_ptr<const QLTypeRegistry> build();

   private:
    friend class QLTypeRegistry;
    template <class>
    friend class ClassBuilder;
    struct PendingProperty {
      std::string name;
      bool weak = false;
      std::function<const QLTypeDescriptor*(const QLTypeRegistry&)> type;
      std::function<QLAny(const QLObject&)> get;
      std::function<bool(QLObject&, const QLAny&)> setInto;
    };
    struct PendingClass {
      std::string name;
      std::optional<std::type_index> type;
      std::optional<std::type_index> base;
      std::string baseName;
      QLRuntimeClass::Factory factory;
      std::vector<PendingProperty> properties;
    };

    template <class T, class Base>
    ClassBuilder<T> add(std::string name, QLRuntimeClass::Factory factory) {
      PendingClass c;
      c.name = std::move(name);
      c.type = std::type_index(typeid(T));
      c.base = std::type_index(typeid(Base));
      c.factory = std::move(factory);
      classes_.push_back(std::move(c));
      return ClassBuilder<T>(*this, classes_.size() - 1);
    }
    // A class met only as a declared type (text, number): its objects are written as scalars and
    // never created from notation.
    void addValueClass(std::string name, std::type_index type);

    std::vector<PendingClass> classes_;
    std::vector<std::pair<std::string, std::string>> aliases_;
  };

  template <class T>
  class ClassBuilder {
   public:
    // Registers the member `member` as the property `name`; its declared type follows from the
    // member's C++ type.
    template <class C, class M>
    requires std::derived_from<T, C> ClassBuilder& property(std::string name, M C::*member) {
      using Traits = internal::QLPropertyTraits<std::remove_cv_t<M>>;
      Pending& p = owner_->classes_[index_].properties.emplace_back();
      p.name = name;
      p.weak = internal::QLIsWeakMember<std::remove_cv_t<M>>::value;
      p.type = [](const QLTypeRegistry& r) { return Traits::type(r); };
      p.get = [member](const QLObject& object) {
        return Traits::toAny(static_cast<const T&>(object).*member);
      };
      p.setInto = [member](QLObject& object, const QLAny& value) {
        return Traits::fromAny(value, static_cast<T&>(object).*member);
      };
      return *this;
    }

    // Registers the property `name` read by `getter` (a const member function, or a callable
    // taking `const T&`) and written by `setter` (a member function, or a callable taking `T&`
    // and the value; one that returns false refuses the value as not fitting). Its declared type
    // follows from the getter's result type.
    template <class G, class S>
    requires std::invocable<const G&, const T&> ClassBuilder& property(std::string name, G getter,
                                                                       S setter) {
      using M = std::remove_cvref_t<std::invoke_result_t<const G&, const T&>>;
      using Traits = internal::QLPropertyTraits<M>;
      Pending& p = owner_->classes_[index_].properties.emplace_back();
      p.name = name;
      p.weak = internal::QLIsWeakMember<M>::value;
      p.type = [](const QLTypeRegistry& r) { return Traits::type(r); };
      p.get = [getter](const QLObject& object) {
        return Traits::toAny(std::invoke(getter, static_cast<const T&>(object)));
      };
      p.setInto = [setter](QLObject& object, const QLAny& value) {
        M decoded{};
        if (!Traits::fromAny(value, decoded)) return false;
        auto& target = static_cast<T&>(object);
        if constexpr (std::is_same_v<std::invoke_result_t<const S&, T&, M>, bool>) {
          return std::invoke(setter, target, std::move(decoded));
        } else {
          std::invoke(setter, target, std::move(decoded));
          return true;
        }
      };
      return *this;
    }

   private:
    friend class Builder;
    ClassBuilder(Builder& owner, std::size_t index) : owner_(&owner), index_(index) {}
    using Pending = typename Builder::PendingProperty;
    Builder* owner_;
    std::size_t index_;
  };

  // A builder that already holds the root class "NSObject", the collection classes
  // ("NSMutableArray" alias "NSArray", "NSMutableDictionary" alias "NSDictionary",
  // "NSMutableSet" alias "NSSet", "NSMutableOrderedSet" alias "NSOrderedSet",
  // "QLIndexPathCollection", "QLIndexPathSet", "QLIndexPathMap"), the value classes "NSString",
  // "NSNumber", "NSDate", "NSIndexPath" and "UIImage", the struct classes "_NSRange" and
  // "QLCoordinate2D", and the abstract "QLManagedObject".
  static Builder builder();

  const QLRuntimeClass* classNamed(std::string_view name) const;
  const QLRuntimeClass* classFor(std::type_index type) const;
  // The registered class of the object's dynamic type, or null when that type is not registered.
  const QLRuntimeClass* classOf(const QLObject& object) const { return classFor(typeid(object)); }

  const QLRuntimeClass& rootClass() const { return *root_; }
  const QLRuntimeClass& stringClass() const { return *string_; }
  const QLRuntimeClass& numberClass() const { return *number_; }
  const QLRuntimeClass& arrayClass() const { return *array_; }
  const QLRuntimeClass& dictionaryClass() const { return *dictionary_; }
  const QLRuntimeClass& indexPathSetClass() const { return *indexPathSet_; }
  const QLRuntimeClass& indexPathMapClass() const { return *indexPathMap_; }

  QLTypeRegistry(const QLTypeRegistry&) = delete;
  QLTypeRegistry& operator=(const QLTypeRegistry&) = delete;

 private:
  QLTypeRegistry() = default;
  std::vector<std::unique_ptr<QLRuntimeClass>> classes_;
  std::map<std::string, const QLRuntimeClass*, std::less<>> byName_;
  std::map<std::type_index, const QLRuntimeClass*> byType_;
  const QLRuntimeClass* root_ = nullptr;
  const QLRuntimeClass* string_ = nullptr;
  const QLRuntimeClass* number_ = nullptr;
  const QLRuntimeClass* array_ = nullptr;
  const QLRuntimeClass* dictionary_ = nullptr;
  const QLRuntimeClass* indexPathSet_ = nullptr;
  const QLRuntimeClass* indexPathMap_ = nullptr;
};

}  // namespace zanthe
