// QLCollectionTypeAdapter: the adapter of arrays and dictionaries. An array's elements are
// written in order under "items", a dictionary's entries in order under "entries" (a map); the
// elements carry no declared type, so each gets the adapter its own value calls for.
//
//   {"@class": "NSMutableArray", "@id": "2", "items": [1, "two", null]}
//
// A plain JSON list or map (no "@class") reads as an array or dictionary too; the graph adapter
// handles those directly.
#pragma once

#include <memory>

#include "legacy/infrastructure/notation/QLPTypeAdapter.hpp"
#include "legacy/infrastructure/notation/QLTypeRegistry.hpp"

namespace zanthe {

class QLCollectionTypeAdapter : public QLPNodeTypeAdapter {
 public:
  static constexpr std::string_view kItemsKey = "items";
  static constexpr std::string_view kEntriesKey = "entries";

  explicit QLCollectionTypeAdapter(std::shared_ptr<const QLTypeRegistry> registry)
      : registry_(std::move(registry)) {}

  std::int64_t rankingToAdaptType(const QLTypeDescriptor* type) const override;
  std::expected<void, Error> notationObjectForClassObject(const QLObject& object,
                                                          const QLClass& cls,
                                                          json::Value& map) override;
  std::expected<void, Error> completeInitialClassObject(QLObject& object,
                                                        const json::Value& notation,
                                                        const QLClass& cls) override;

 private:
  std::shared_ptr<const QLTypeRegistry> registry_;
};

}  // namespace zanthe
