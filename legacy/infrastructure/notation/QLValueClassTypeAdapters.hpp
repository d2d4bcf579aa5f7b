// The adapters of the value classes: each writes a value as one map holding "@class" and the
// value's fields, so that it reads back as what it was in a typed property and in an untyped
// place (a list element, a QLAny) alike. Values are never written by reference.
//
//   QLValueTypeAdapterA  NSDate          {"@class": "NSDate", "time": 1700000000.5}
//   QLValueTypeAdapterB  UIImage         {"@class": "UIImage", "data": "<base64 of the bytes>"}
//   QLValueTypeAdapterC  _NSRange        {"@class": "_NSRange", "location": 2, "length": 5}
//   QLValueTypeAdapterC2 QLCoordinate2D  {"@class": "QLCoordinate2D", "latitude": .., "longitude":
//   ..} QLValueTypeAdapterD  NSIndexPath     {"@class": "NSIndexPath", "indexes": [2, 0]}
//
// A struct adapter (C, C2) also ranks for the struct type descriptor of its struct name, the
// declared type of a struct held by value. A field that is missing, of another kind or out of
// range fails the read with `typeMismatch`; so does writing a date or coordinate that is not a
// finite number, which JSON cannot carry. A map of such a class with a peer's "@platform" reads
// the same: only its "@class" is mapped.
#pragma once

#include <memory>
#include <string_view>

#include "legacy/infrastructure/notation/QLPNotationStructureFactory.hpp"
#include "legacy/infrastructure/notation/QLPTypeAdapter.hpp"
#include "legacy/infrastructure/notation/QLTypeRegistry.hpp"

namespace zanthe {

// Set by the graph adapter when the adapter is added to it.
class QLPNotationStructuringTypeAdapter {
 public:
  virtual ~QLPNotationStructuringTypeAdapter() = default;
  const std::shared_ptr<const QLPNotationStructureFactory>& notationStructureFactory() const {
    return factory_;
  }
  void setNotationStructureFactory(std::shared_ptr<const QLPNotationStructureFactory> factory) {
    factory_ = std::move(factory);
  }

 private:
  std::shared_ptr<const QLPNotationStructureFactory> factory_ =
      std::make_shared<QLJSONNotationStructureFactory>();
};

// The common part: the class, the ranking, the "@class" entry and the checks of the map.
class QLValueClassTypeAdapter : public QLPTypeAdapter, public QLPNotationStructuringTypeAdapter {
 public:
  std::int64_t rankingToAdaptType(const QLTypeDescriptor* type) const override;
  std::expected<QLAny, Error> objectForNotation(const json::Value& notation,
                                                const QLTypeDescriptor* type) final;
  std::expected<json::Value, Error> notationForObject(const QLAny& object,
                                                      const QLTypeDescriptor* type) final;
  const QLRuntimeClass& klass() const { return *klass_; }

 protected:
  // Throws std::logic_error when the registry lacks the class.
  QLValueClassTypeAdapter(std::shared_ptr<const QLTypeRegistry> registry,
                          std::string_view className);
  // `map` is a notation map; `value` is an object of exactly klass().
  virtual std::expected<QLObjectPtr, Error> readValue(const json::Value& map) const = 0;
  virtual std::expected<void, Error> writeValue(const QLObject& value, json::Value& map) const = 0;

 private:
  std::shared_ptr<const QLTypeRegistry> registry_;
  const QLRuntimeClass* klass_;
};

class QLValueTypeAdapterA : public QLValueClassTypeAdapter {
 public:
  static constexpr std::string_view kTimeKey = "time";
  explicit QLValueTypeAdapterA(std::shared_ptr<const QLTypeRegistry> registry)
      : QLValueClassTypeAdapter(std::move(registry), "NSDate") {}

 protected:
  std::expected<QLObjectPtr, Error> readValue(const json::Value& map) const override;
  std::expected<void, Error> writeValue(const QLObject& value, json::Value& map) const override;
};

class QLValueTypeAdapterB : public QLValueClassTypeAdapter {
 public:
  static constexpr std::string_view kDataKey = "data";
  explicit QLValueTypeAdapterB(std::shared_ptr<const QLTypeRegistry> registry)
      : QLValueClassTypeAdapter(std::move(registry), "UIImage") {}

 protected:
  std::expected<QLObjectPtr, Error> readValue(const json::Value& map) const override;
  std::expected<void, Error> writeValue(const QLObject& value, json::Value& map) const override;
};

class QLValueTypeAdapterC : public QLValueClassTypeAdapter {
 public:
  explicit QLValueTypeAdapterC(std::shared_ptr<const QLTypeRegistry> registry)
      : QLValueTypeAdapterC(std::move(registry), QLIndexRange::kStructName) {}
  virtual std::string_view structName() const { return QLIndexRange::kStructName; }
  std::int64_t rankingToAdaptType(const QLTypeDescriptor* type) const override;

 protected:
  QLValueTypeAdapterC(std::shared_ptr<const QLTypeRegistry> registry,
                      std::string_view structClassName)
      : QLValueClassTypeAdapter(std::move(registry), structClassName) {}
  std::expected<QLObjectPtr, Error> readValue(const json::Value& map) const override;
  std::expected<void, Error> writeValue(const QLObject& value, json::Value& map) const override;
};

class QLValueTypeAdapterC2 : public QLValueTypeAdapterC {
 public:
  explicit QLValueTypeAdapterC2(std::shared_ptr<const QLTypeRegistry> registry)
      : QLValueTypeAdapterC(std::move(registry), QLCoordinate2D::kStructName) {}
  std::string_view structName() const override { return QLCoordinate2D::kStructName; }

 protected:
  std::expected<QLObjectPtr, Error> readValue(const json::Value& map) const override;
  std::expected<void, Error> writeValue(const QLObject& value, json::Value& map) const override;
};

// Index paths: immutable values, read into the one index-path class.
class QLValueTypeAdapterD : public QLValueClassTypeAdapter, public QLPClassSubstitutingTypeAdapter {
 public:
  static constexpr std::string_view kIndexesKey = "indexes";
  explicit QLValueTypeAdapterD(std::shared_ptr<const QLTypeRegistry> registry)
      : QLValueClassTypeAdapter(std::move(registry), "NSIndexPath") {}
  const QLRuntimeClass& wrapperClassForClass(const QLRuntimeClass&) const override {
    return klass();
  }

 protected:
  std::expected<QLObjectPtr, Error> readValue(const json::Value& map) const override;
  std::expected<void, Error> writeValue(const QLObject& value, json::Value& map) const override;
};

}  // namespace zanthe
