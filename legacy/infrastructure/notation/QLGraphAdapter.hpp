// QLGraphAdapter: turns a whole object graph into notation (JSON maps, lists, strings, numbers,
// nulls) and a notation tree back into an object graph, handing each value to the child type
// adapter that ranks best for its type.
//
//   QLGraphAdapter graph(registry, mapper, std::make_shared<QLGraphReferenceEncoder>());
//   graph.addChildTypeAdapter(std::make_unique<QLValueTypeAdapter>(registry));  // ...
//   std::expected<json::Value, Error> notation = graph.notationForObject(root);
//   std::expected<QLAny, Error> copy = graph.objectForNotation(*notation);
//
// Notation: an object is a map holding "@class" (its native class name), "@id" (its identifier in
// this notation) and its contents; an object met again in the same walk is written as the map
// {"@ref": "Class:ID"}, so shared objects stay shared and cycles are cut. The root map also
// carries "@platform": "ObjC". A map may name its classes in a peer's terms with "@platform" (for
// itself and everything below it); such names are turned into native ones through the platform
// type mapper. A list or map without "@class" reads as a new array or dictionary. A value
// (a date, an index path, an image, a range, a coordinate) is a map of its own class that its
// value adapter writes and reads whole; it is never created empty or referenced.
//
// Observers (QLPGraphAdaptationObserver) are told of each walk and of each object handed to a
// node adapter. Maps and lists are made by the notation structure factory, which is given to
// every child adapter that builds structures.
//
// Reading is strict: a class name that neither the mapper (for a peer platform) nor the registry
// knows fails with "No native class mapping found for <platform>/<name>"; nothing is looked up or
// created any other way. A reference whose class part names no class resolves to nil; one to an
// identifier that the notation does not define (and no managed-object cache knows) fails the
// read, wherever it stands (forward references are fine). Only the four keys above are the
// notation's own; any other key, "@" first or not, is content. Depth is bounded by kMaxDepth the
// same way in both directions, so what is written reads back: the notation's nesting (see
// `notationDepth` in the source) and the graph's longest chain of strong links
// (QLMeasureObjectGraph), which references can make as long as they like in a flat notation.
// When a read fails, the objects it created are unlinked (see QLUnlinkObjectGraph), so a half-read
// cycle does not outlive the call, and cached objects it was refreshing get back what they held.
//
// A read whose graph holds a strong cycle answers a root that owns the graph: when the last
// pointer to it, or made from it by casting or aliasing, is released, the graph is unlinked (all
// but the managed objects the read did not make). A caller that keeps a part of such a graph past
// its root keeps it through the root (`std::shared_ptr<T>(root, part)`), or the part is emptied
// with the rest.
//
// Threads: walks are serialised by a mutex; the adapters' calls back into the graph adapter
// during a walk run on the walking thread without it.
#pragma once

#include <atomic>
#include <cstddef>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "legacy/infrastructure/notation/QLPGraphAdaptationObserver.hpp"
#include "legacy/infrastructure/notation/QLPNotationStructureFactory.hpp"
#include "legacy/infrastructure/notation/QLPReferencingDelegate.hpp"
#include "legacy/infrastructure/notation/QLPTypeAdapter.hpp"
#include "legacy/infrastructure/notation/QLPlatformClassMapper.hpp"
#include "legacy/infrastructure/notation/QLTypeRegistry.hpp"

namespace zanthe {

class QLGraphAdapter : public QLPTypeAdapter {
 public:
  static constexpr std::size_t kMaxDepth = 256;
  static constexpr std::string_view kClassKey = "@class";
  static constexpr std::string_view kIdKey = "@id";
  static constexpr std::string_view kReferenceKey = "@ref";
  static constexpr std::string_view kPlatformKey = "@platform";
  static constexpr std::string_view kNativePlatform = "ObjC";
  static bool isReservedKey(std::string_view key) {
    return key == kClassKey || key == kIdKey || key == kReferenceKey || key == kPlatformKey;
  }

  QLGraphAdapter(std::shared_ptr<const QLTypeRegistry> registry,
                 std::shared_ptr<const QLPPlatformTypeMapper> platformTypeMapper,
                 std::shared_ptr<QLPReferencingDelegate> referencingDelegate,
                 std::shared_ptr<const QLPNotationStructureFactory> notationStructureFactory =
                     std::make_shared<QLJSONNotationStructureFactory>());
  QLGraphAdapter(const QLGraphAdapter&) = delete;
  QLGraphAdapter& operator=(const QLGraphAdapter&) = delete;

  // Adapters are consulted in the order they were added; of equal rankings the first wins.
  void addChildTypeAdapter(std::unique_ptr<QLPTypeAdapter> adapter);

  // Held weakly; not to be called from an observer during a walk of this graph adapter.
  void addObserver(const std::shared_ptr<QLPGraphAdaptationObserver>& observer);
  void removeObserver(const QLPGraphAdaptationObserver* observer);

  // A whole walk each.
  std::expected<json::Value, Error> notationForObject(const QLAny& root);
  std::expected<QLAny, Error> objectForNotation(const json::Value& notation);

  // One part of a value; adapters call these during a walk (outside a walk they start one).
  std::expected<json::Value, Error> notationForObject(const QLAny& object,
                                                      const QLTypeDescriptor* type) override;
  std::expected<QLAny, Error> objectForNotation(const json::Value& notation,
                                                const QLTypeDescriptor* type) override;
  std::int64_t rankingToAdaptType(const QLTypeDescriptor* type) const override;

  // The best-ranking child adapter for `type`, cached per type; fails with "No QLPTypeAdapter was
  // registered to handle: <type>".
  std::expected<QLPTypeAdapter*, Error> typeAdapterForDescriptor(const QLTypeDescriptor* type);
  // The native name for a class name of the platform the current part of the notation is in.
  std::expected<const QLRuntimeClass*, Error> nativeClassForPlatformClassName(
      std::string_view platform, std::string_view className) const;

  // The graph of the walk in progress, for adapters and observers during a walk (outside one
  // the graph is empty). References are "Class:ID" texts as QLEncodeReference makes them.
  bool isObjectInGraph(const QLObject& object) const;
  // REQUIRES: `object` is of a registered class.
  std::string createReferenceForObjectInGraph(const QLObject& object);
  QLObjectPtr objectInGraphForReference(std::string_view reference) const;
  // False when the reference's identifier already names an object of this walk.
  bool setObjectInGraphForReference(QLObjectPtr object, std::string_view reference);
  // What a value is written as: its own type when it has one, else the declared type.
  const QLTypeDescriptor* typeToEncodeForObjectType(const QLTypeDescriptor* objectType,
                                                    const QLTypeDescriptor* propertyType) const {
    return objectType != nullptr ? objectType : propertyType;
  }

  const QLTypeRegistry& registry() const { return *registry_; }
  const std::shared_ptr<const QLPPlatformTypeMapper>& platformTypeMapper() const {
    return platformTypeMapper_;
  }
  const std::shared_ptr<QLPReferencingDelegate>& referencingDelegate() const {
    return referencingDelegate_;
  }
  const QLPNotationStructureFactory& notationStructureFactory() const {
    return *notationStructureFactory_;
  }

 private:
  class Walk;
  struct DepthGuard;

  bool inWalkOnThisThread() const { return walker_.load() == std::this_thread::get_id(); }
  std::expected<void, Error> enter();
  std::expected<json::Value, Error> writeWhole(const QLAny& root, const QLTypeDescriptor* type);
  std::expected<json::Value, Error> writePart(const QLAny& object, const QLTypeDescriptor* type);
  std::expected<QLAny, Error> readPart(const json::Value& notation, const QLTypeDescriptor* type);
  std::expected<void, Error> defineObjects(const json::Value& notation, std::string_view platform,
                                           std::size_t depth);
  std::expected<QLAny, Error> resolveReference(const json::Value& reference);
  template <class Call>
  void notifyObservers(Call&& call);

  std::shared_ptr<const QLTypeRegistry> registry_;
  std::shared_ptr<const QLPPlatformTypeMapper> platformTypeMapper_;
  std::shared_ptr<QLPReferencingDelegate> referencingDelegate_;
  std::shared_ptr<const QLPNotationStructureFactory> notationStructureFactory_;
  std::vector<std::unique_ptr<QLPTypeAdapter>> typeAdapters_;
  std::unordered_map<const QLTypeDescriptor*, QLPTypeAdapter*> typeToAdapterCache_;

  // Serialises walks and guards observers_; the fields after walker_ belong to the walk in
  // progress.
  std::mutex mutex_;
  std::vector<std::weak_ptr<QLPGraphAdaptationObserver>> observers_;
  std::atomic<std::thread::id> walker_{};
  std::size_t depth_ = 0;
  std::unordered_map<const json::Value*, QLObjectPtr> createdObjects_;
  // Maps of value classes, read whole by their adapter in phase 2.
  std::unordered_map<const json::Value*, const QLRuntimeClass*> valueMaps_;
  std::vector<QLObjectPtr> creationOrder_;
  // Cached objects the read refreshes in place, with every property as it was before.
  struct Refreshed {
    QLObjectPtr object;
    std::vector<std::pair<const QLProperty*, QLAny>> values;
  };
  std::vector<Refreshed> refreshed_;
  // The objects written so far, alive until the walk ends: the referencing delegate knows them by
  // address, and a property may hand out an object made just for writing (a value it keeps
  // inline), whose address a later one could otherwise take over.
  std::vector<QLObjectPtr> written_;
};

// Clears every object-valued property and every collection reachable from `root` (iteratively,
// without recursion), which frees a graph whose strong references form cycles once the last
// outside owner lets go.
void QLUnlinkObjectGraph(const QLAny& root, const QLTypeRegistry& registry);

// The strong links of a graph, weak properties passed by. `depth` is the number of objects on the
// longest chain from the root that does not come back to an object already on it (0 for no
// object), so releasing an acyclic graph nests destructors at most that deep; `cyclic` tells that
// some chain does come back. Iterative; linear in the objects and links reached.
struct QLObjectGraphShape {
  std::size_t depth = 0;
  bool cyclic = false;
};
QLObjectGraphShape QLMeasureObjectGraph(const QLAny& root, const QLTypeRegistry& registry);

}  // namespace zanthe
