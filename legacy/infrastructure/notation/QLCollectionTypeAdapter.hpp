// The adapters of the collections: QLCollectionTypeAdapter writes an array's elements in order
// under "items", QLSubstitutingTypeAdapterB a dictionary's entries in order under "entries" (a
// map), QLValueTypeAdapterE a set's and QLValueTypeAdapterF an ordered set's members under
// "members" (a list). Elements carry no declared type, so each gets the adapter its own value
// calls for.
//
//   {"@class": "NSMutableArray", "@id": "2", "items": [1, "two", null]}
//   {"@class": "NSMutableSet", "@id": "3", "members": ["a", "b"]}
//
// Each reads an immutable class name (an alias such as "NSArray", "NSSet") into its mutable class
// (`wrapperClassForClass`). A set member met twice in the notation is kept once.
//
// A plain JSON list or map (no "@class") reads as an array or dictionary too; the graph adapter
// handles those directly.
#pragma once

#include <memory>

#include "legacy/infrastructure/notation/QLPTypeAdapter.hpp"
#include "legacy/infrastructure/notation/QLTypeRegistry.hpp"

namespace zanthe {

// The part the collection adapters share: one class (and its subclasses), read into that class.
class QLCollectionTypeAdapterBase : public QLPNodeTypeAdapter,
                                    public QLPClassSubstitutingTypeAdapter {
 public:
  std::int64_t rankingToAdaptType(const QLTypeDescriptor* type) const override;
  const QLRuntimeClass& wrapperClassForClass(const QLRuntimeClass& cls) const override;

 protected:
  QLCollectionTypeAdapterBase(std::shared_ptr<const QLTypeRegistry> registry,
                              std::string_view className);
  const QLRuntimeClass& klass() const { return *klass_; }

 private:
  std::shared_ptr<const QLTypeRegistry> registry_;
  const QLRuntimeClass* klass_;
};

class QLCollectionTypeAdapter : public QLCollectionTypeAdapterBase {
 public:
  static constexpr std::string_view kItemsKey = "items";
  // Kept for callers that name the dictionary key here.
  static constexpr std::string_view kEntriesKey = "entries";

  explicit QLCollectionTypeAdapter(std::shared_ptr<const QLTypeRegistry> registry)
      : QLCollectionTypeAdapterBase(std::move(registry), "NSMutableArray") {}

  std::expected<void, Error> notationObjectForClassObject(const QLObject& object,
                                                          const QLRuntimeClass& cls,
                                                          json::Value& map) override;
  std::expected<void, Error> completeInitialClassObject(QLObject& object,
                                                        const json::Value& notation,
                                                        const QLRuntimeClass& cls) override;
};

class QLSubstitutingTypeAdapterB : public QLCollectionTypeAdapterBase {
 public:
  static constexpr std::string_view kEntriesKey = "entries";

  explicit QLSubstitutingTypeAdapterB(std::shared_ptr<const QLTypeRegistry> registry)
      : QLCollectionTypeAdapterBase(std::move(registry), "NSMutableDictionary") {}

  std::expected<void, Error> notationObjectForClassObject(const QLObject& object,
                                                          const QLRuntimeClass& cls,
                                                          json::Value& map) override;
  std::expected<void, Error> completeInitialClassObject(QLObject& object,
                                                        const json::Value& notation,
                                                        const QLRuntimeClass& cls) override;
};

// Sets and ordered sets: the members in order under "members".
class QLSetTypeAdapterBase : public QLCollectionTypeAdapterBase {
 public:
  static constexpr std::string_view kMembersKey = "members";

  std::expected<void, Error> notationObjectForClassObject(const QLObject& object,
                                                          const QLRuntimeClass& cls,
                                                          json::Value& map) override;
  std::expected<void, Error> completeInitialClassObject(QLObject& object,
                                                        const json::Value& notation,
                                                        const QLRuntimeClass& cls) override;

 protected:
  using QLCollectionTypeAdapterBase::QLCollectionTypeAdapterBase;
};

class QLValueTypeAdapterE : public QLSetTypeAdapterBase {
 public:
  explicit QLValueTypeAdapterE(std::shared_ptr<const QLTypeRegistry> registry)
      : QLSetTypeAdapterBase(std::move(registry), "NSMutableSet") {}
};

class QLValueTypeAdapterF : public QLSetTypeAdapterBase {
 public:
  explicit QLValueTypeAdapterF(std::shared_ptr<const QLTypeRegistry> registry)
      : QLSetTypeAdapterBase(std::move(registry), "NSMutableOrderedSet") {}
};

}  // namespace zanthe
