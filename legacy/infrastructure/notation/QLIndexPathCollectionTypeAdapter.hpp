// QLIndexPathCollectionTypeAdapter and its set and map forms: index-path collections written as a
// tree of node maps. A node's "children" maps the decimal text of each index to the child's node;
// "object" holds what is stored at the node's path. The collection's own notation map is the root,
// so the empty path stores "object" on it.
//
//   map at {2, 0} -> {"@class": "QLIndexPathMap", "@id": "1",
//                     "children": {"2": {"children": {"0": {"object": ...}}}}}
//
// A set stores membership: every member path holds the same object, `true`. Reading is strict:
// a "children" key must be the plain decimal text of an index from 0 to INT32_MAX ("0", "17";
// not "-1", "+1", "01", "x"), otherwise the read fails with `invalidIndexPath` (two spellings of
// one index would otherwise merge their subtrees). Writing an index above INT32_MAX fails the same
// way.
#pragma once

#include <functional>
#include <memory>

#include "legacy/infrastructure/notation/QLPTypeAdapter.hpp"
#include "legacy/infrastructure/notation/QLTypeRegistry.hpp"

namespace zanthe {

class QLIndexPathCollectionTypeAdapter : public QLPNodeTypeAdapter {
 public:
  static constexpr std::string_view kChildrenKey = "children";
  static constexpr std::string_view kObjectKey = "object";

  std::int64_t rankingToAdaptType(const QLTypeDescriptor* type) const override;
  std::expected<void, Error> notationObjectForClassObject(const QLObject& object,
                                                          const QLRuntimeClass& cls,
                                                          json::Value& map) override;
  std::expected<void, Error> completeInitialClassObject(QLObject& object,
                                                        const json::Value& notation,
                                                        const QLRuntimeClass& cls) override;

  // The decimal text of an index as notation writes it; null for an index it cannot write.
  static std::optional<std::string> keyForIndex(std::uint32_t index);
  // The index a "children" key stands for; null for any other text.
  static std::optional<std::uint32_t> indexForKey(std::string_view key);

 protected:
  explicit QLIndexPathCollectionTypeAdapter(const QLRuntimeClass& klass) : klass_(klass) {}

  using Handler = std::function<std::expected<void, Error>(const QLIndexPath&, const QLAny&)>;
  virtual std::expected<void, Error> enumerateIndexPathCollection(const QLObject& collection,
                                                                  const Handler& handler) = 0;
  virtual void addToCollection(QLObject& collection, const QLIndexPath& path, QLAny object) = 0;

 private:
  std::expected<void, Error> buildIndexPathCollection(QLObject& collection, const json::Value& node,
                                                      QLIndexPath& path);
  const QLRuntimeClass& klass_;
};

class QLIndexPathSetTypeAdapter : public QLIndexPathCollectionTypeAdapter {
 public:
  explicit QLIndexPathSetTypeAdapter(const std::shared_ptr<const QLTypeRegistry>& registry)
      : QLIndexPathCollectionTypeAdapter(registry->indexPathSetClass()) {}

 protected:
  std::expected<void, Error> enumerateIndexPathCollection(const QLObject& collection,
                                                          const Handler& handler) override;
  void addToCollection(QLObject& collection, const QLIndexPath& path, QLAny object) override;
};

class QLIndexPathMapTypeAdapter : public QLIndexPathCollectionTypeAdapter {
 public:
  explicit QLIndexPathMapTypeAdapter(const std::shared_ptr<const QLTypeRegistry>& registry)
      : QLIndexPathCollectionTypeAdapter(registry->indexPathMapClass()) {}

 protected:
  std::expected<void, Error> enumerateIndexPathCollection(const QLObject& collection,
                                                          const Handler& handler) override;
  void addToCollection(QLObject& collection, const QLIndexPath& path, QLAny object) override;
};

}  // namespace zanthe
