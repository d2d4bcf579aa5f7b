// AnyHashable: a type-erased key that can hold a value of any copyable type with `==` and
// std::hash, so parties of different kinds can key one map.
//
//   std::unordered_map<AnyHashable, bool> votes;
//   votes[AnyHashable("accuracyModifier")] = true;
//
// Two keys are equal only when they hold the same type and the held values are equal; a
// `const char*` or a std::string_view is stored as std::string, so text keys compare by content
// and never point at text that may be gone.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace zanthe {

template <class T>
concept Hashable = std::equality_comparable<T> && std::copy_constructible<T> &&
    requires(const T& v) {
  { std::hash<T>{}(v) } -> std::convertible_to<std::size_t>;
};

class AnyHashable {
 public:
  template <class T>
  requires(!std::same_as<std::decay_t<T>, AnyHashable> &&
           !std::is_convertible_v<std::decay_t<T>, const char*> &&
           !std::same_as<std::decay_t<T>, std::string_view> &&
           Hashable<std::decay_t<T>>) explicit AnyHashable(T&& value)
      : box_(std::make_shared<Box<std::decay_t<T>>>(std::forward<T>(value))) {}
  explicit AnyHashable(const char* text) : AnyHashable(std::string(text)) {}
  explicit AnyHashable(std::string_view text) : AnyHashable(std::string(text)) {}

  // The held value when it has type T, else null.
  template <class T>
  const T* as() const {
    if (box_->type() != typeid(T)) return nullptr;
    return &static_cast<const Box<T>&>(*box_).value;
  }

  std::size_t hash() const { return box_->hash(); }

  friend bool operator==(const AnyHashable& a, const AnyHashable& b) {
    return a.box_->type() == b.box_->type() && a.box_->equals(*b.box_);
  }

 private:
  struct BoxBase {
    virtual ~BoxBase() = default;
    virtual const std::type_info& type() const = 0;
    virtual std::size_t hash() const = 0;
    // REQUIRES: other holds the same type.
    virtual bool equals(const BoxBase& other) const = 0;
  };
  template <class T>
  struct Box final : BoxBase {
    template <class U>
    explicit Box(U&& v) : value(std::forward<U>(v)) {}
    const std::type_info& type() const override { return typeid(T); }
    std::size_t hash() const override {
      return std::hash<T>{}(value) ^ (typeid(T).hash_code() * 0x9e3779b97f4a7c15ULL);
    }
    bool equals(const BoxBase& other) const override {
      return value == static_cast<const Box&>(other).value;
    }
    T value;
  };

  std::shared_ptr<const BoxBase> box_;  // never null; immutable, so copies share it
};

}  // namespace zanthe

template <>
struct std::hash<zanthe::AnyHashable> {
  std::size_t operator()(const zanthe::AnyHashable& key) const { return key.hash(); }
};
