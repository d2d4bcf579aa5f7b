/*
 * Turns object graphs into JSON notation and back. An outermost call opens a Walk, which holds the
 * mutex and owns the per-walk tables; calls that adapters make during it go straight to writePart
 * or readPart. Reading takes two passes: defineObjects makes the objects and registers their
 * identifiers, then readPart fills them, so a reference may point forwards as well as back. The
 * tables are keyed by the address of a JSON node, so the notation must neither move nor change
 * during the walk. Both directions are held to kMaxDepth, and a cyclic result is returned under an
 * owner that later takes its links apart.
 */
#include "legacy/infrastructure/notation/QLGraphAdapter.hpp"

#include <unordered_set>

#include "legacy/infrastructure/notation/QLManagedObject.hpp"
#include "legacy/infrastructure/notation/QLReference.hpp"
#include "legacy/infrastructure/notation/QLRuntime.hpp"
#include "legacy/infrastructure/notation/QLValueClassTypeAdapters.hpp"

namespace zanthe {

namespace {

std::unexpected<Error> failure(QLNotationErrorCode code, std::string message) {
  return std::unexpected(makeNotationError(code, std::move(message)));
}

std::unexpected<Error> tooDeep() {
  return failure(
      QLNotationErrorCode::tooDeep,
      "The notation nests deeper than " + std::to_string(QLGraphAdapter::kMaxDepth) + " levels");
}

// The nesting of a notation as the reader counts it: the root is level 1, each value one level
// below the list or map holding it; the values of a map's reserved keys are not counted.
std::size_t notationDepth(const json::Value& notation) {
  std::size_t deepest = 0;
  // An explicit stack instead of recursion, because the value may be deeper than the limit it is
  // about to be checked against. For {"items": [1, [2]]} the map is level 1, its list 2, the inner
  // list 3 and the number 2 level 4, so the result is 4.
  std::vector<std::pair<const json::Value*, std::size_t>> pending{{&notation, 1}};
  while (!pending.empty()) {
    auto [value, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    if (value->is_array()) {
      for (const auto& element : *value) pending.emplace_back(&element, depth + 1);
    } else if (value->is_object()) {
      for (const auto& [key, element] : value->items()) {
        if (!QLGraphAdapter::isReservedKey(key)) pending.emplace_back(&element, depth + 1);
      }
    }
  }
  return deepest;
}

// Tells whether a property can hold a link worth following. A type that describes no class counts
// only if it is the shared id descriptor, which may hold an object; the string and number classes
// are left out because their values link to nothing further.
bool isObjectValued(const QLProperty& property, const QLTypeRegistry& registry) {
  const QLRuntimeClass* cls = property.type->describedClass();
  if (cls == nullptr) return property.type == &QLIdTypeDescriptor::shared();
  return cls != &registry.stringClass() && cls != &registry.numberClass();
}

// Every object `object` links to; weak properties only when `throughWeak`.
template <class Visit>
void forEachLinkedObject(QLObject& object, const QLTypeRegistry& registry, bool throughWeak,
                         Visit&& visit) {
  // Values that hold no object are passed over, so `visit` never gets null. It is called once per
  // link, not per object: an array holding the same object twice reports it twice, and callers
  // must sort out duplicates.
  auto visitValue = [&](const QLAny& value) {
    if (auto child = objectOf(value)) visit(std::move(child));
  };
  // Containers are matched first and report their contents; only an object that is none of them is
  // asked for its registered properties. An object of an unregistered class reports no links. Of a
  // dictionary only the values are visited, not the keys.
  if (auto* array = dynamic_cast<QLArray*>(&object)) {
    for (const auto& item : array->items()) visitValue(item);
  } else if (auto* dictionary = dynamic_cast<QLDictionary*>(&object)) {
    for (const auto& entry : dictionary->entries()) visitValue(entry.second);
  } else if (auto* map = dynamic_cast<QLIndexPathMap*>(&object)) {
    for (const auto& entry : map->objects) visitValue(entry.second);
  } else if (auto* set = dynamic_cast<QLSetBase*>(&object)) {
    for (const auto& member : set->members()) visitValue(member);
  } else if (const QLRuntimeClass* cls = registry.classOf(object)) {
    for (const QLProperty* property : QLRuntime::propertiesFor(*cls)) {
      if ((throughWeak || !property->weak) && isObjectValued(*property, registry)) {
        visitValue(property->get(object));
      }
    }
  }
}

// Clears what forEachLinkedObject follows, weak properties included. The two functions have the
// same branches and must stay in step: a container kind known only to the other one would be
// walked through but keep its links.
void unlinkObject(QLObject& object, const QLTypeRegistry& registry) {
  if (auto* array = dynamic_cast<QLArray*>(&object)) {
    array->items().clear();
  } else if (auto* dictionary = dynamic_cast<QLDictionary*>(&object)) {
    dictionary->entries().clear();
  } else if (auto* map = dynamic_cast<QLIndexPathMap*>(&object)) {
    map->objects.clear();
  } else if (auto* set = dynamic_cast<QLSetBase*>(&object)) {
    set->removeAll();
  } else if (const QLRuntimeClass* cls = registry.classOf(object)) {
    for (const QLProperty* property : QLRuntime::propertiesFor(*cls)) {
      // The result is dropped on purpose of the loop: one property that refuses nil does not stop
      // the rest from being cleared.
      if (isObjectValued(*property, registry)) (void)property->set(object, QLAny{});
    }
  }
}

// QLUnlinkObjectGraph over the objects `follow` accepts: those it refuses are neither cleared nor
// passed through.
template <class Follow>
void unlinkGraph(const QLAny& root, const QLTypeRegistry& registry, Follow&& follow) {
  std::vector<QLObjectPtr> pending;
  std::unordered_set<const QLObject*> seen;
  if (auto object = objectOf(root)) pending.push_back(std::move(object));
  // Objects are collected first and cleared afterwards, since clearing during the walk would cut
  // the paths to objects not yet reached. The strong pointers here also keep an object from being
  // destroyed while its neighbours are still being unlinked.
  std::vector<QLObjectPtr> reached;
  while (!pending.empty()) {
    QLObjectPtr object = std::move(pending.back());
    pending.pop_back();
    // An object enters `seen` only when popped, so one that an array holds twice may be pending
    // twice; the second copy stops here.
    if (!seen.insert(object.get()).second) continue;
    if (!follow(*object)) continue;
    forEachLinkedObject(*object, registry, true, [&](QLObjectPtr child) {
      if (!seen.contains(child.get())) pending.push_back(std::move(child));
    });
    reached.push_back(std::move(object));
  }
  for (const auto& object : reached) unlinkObject(*object, registry);
}

// Owns the root of a cyclic graph that a read made; see QLGraphAdapter::objectForNotation.
struct OwnedGraph {
  // `created` is kept weakly so that an object the program drops from the graph after the read can
  // go at once instead of living as long as the root.
  OwnedGraph(QLObjectPtr root, std::shared_ptr<const QLTypeRegistry> registry,
             const std::vector<QLObjectPtr>& created)
      : root(std::move(root)), registry(std::move(registry)) {
    this->created.reserve(created.size());
    for (const auto& object : created) this->created.emplace_back(object);
  }
  OwnedGraph(const OwnedGraph&) = delete;
  OwnedGraph& operator=(const OwnedGraph&) = delete;
  // Runs when the last copy of the pointer returned by the read goes. It walks the graph as it is
  // then, not as it was read, so an object linked in since is cleared too unless it is a managed
  // object.
  ~OwnedGraph() {
    // Managed objects the read did not make (a cache's) stay as they are, and so does what they
    // hold.
    std::vector<QLObjectPtr> alive;
    // `made` compares bare addresses, which is sound only while the objects live; `alive` holds
    // them until the unlinking is over.
    std::unordered_set<const QLObject*> made;
    for (const auto& weak : created) {
      if (auto object = weak.lock()) {
        made.insert(object.get());
        alive.push_back(std::move(object));
      }
    }
    unlinkGraph(QLAny{root}, *registry, [&](const QLObject& object) {
      return made.contains(&object) || dynamic_cast<const QLManagedObject*>(&object) == nullptr;
    });
  }

  QLObjectPtr root;
  std::shared_ptr<const QLTypeRegistry> registry;
  std::vector<std::weak_ptr<QLObject>> created;
};

}  // namespace

// Nested values go back to the graph set by addChildTypeAdapter, which must have run first. During
// a walk they therefore share its tables and depth count instead of starting a walk of their own.
std::expected<QLAny, Error> QLPNodeTypeAdapter::objectForNotation(const json::Value& notation,
                                                                  const QLTypeDescriptor* type) {
  return graphAdapter()->objectForNotation(notation, type);
}

std::expected<json::Value, Error> QLPNodeTypeAdapter::notationForObject(
    const QLAny& object, const QLTypeDescriptor* type) {
  return graphAdapter()->notationForObject(object, type);
}

// Undoes the count on every way out, early error returns included, so that siblings start from the
// same depth. The count goes up before enter() looks at it: the root is checked as 1.
struct QLGraphAdapter::DepthGuard {
  explicit DepthGuard(std::size_t& depth) : depth(depth) { ++depth; }
  ~DepthGuard() { --depth; }
  std::size_t& depth;
};

// The state of one whole walk: taken under the mutex, reset when the walk ends.
class QLGraphAdapter::Walk {
 public:
  // The lock is taken in the initialiser list, before the body touches any shared state. Recording
  // the thread lets calls from adapters and observers be recognised as part of this walk; locking
  // the non-recursive mutex a second time would hang or worse.
  explicit Walk(QLGraphAdapter& graph) : graph_(graph), lock_(graph.mutex_) {
    graph_.walker_.store(std::this_thread::get_id());
    graph_.depth_ = 0;
    graph_.referencingDelegate_->willBeginGraphAdaptation();
    graph_.notifyObservers(
        [&](QLPGraphAdaptationObserver& o) { o.willBeginGraphAdaptation(graph_); });
  }
  // The delegate and observers hear of the end while the tables and the thread mark still stand,
  // so a call back into the graph still counts as part of the walk. The mark goes last in the
  // body, and the mutex is released after that with the member `lock_`, so the next walk cannot
  // have its own mark wiped.
  ~Walk() {
    graph_.referencingDelegate_->didFinishGraphAdaptation();
    graph_.notifyObservers(
        [&](QLPGraphAdaptationObserver& o) { o.didFinishGraphAdaptation(graph_); });
    // The tables hold addresses of the caller's JSON nodes, which mean nothing once the call has
    // returned. Clearing them also releases the objects that only the walk was keeping alive.
    graph_.createdObjects_.clear();
    graph_.valueMaps_.clear();
    graph_.creationOrder_.clear();
    graph_.refreshed_.clear();
    graph_.written_.clear();
    graph_.walker_.store(std::thread::id{});
  }

 private:
  QLGraphAdapter& graph_;
  std::lock_guard<std::mutex> lock_;
};

QLGraphAdapter::QLGraphAdapter(std::shared_ptr<const QLTypeRegistry> registry,
                               std::shared_ptr<const QLPPlatformTypeMapper> platformTypeMapper,
                               std::shared_ptr<QLPReferencingDelegate> referencingDelegate,
                               std::shared_ptr<const QLPNotationStructureFactory> factory)
    : registry_(std::move(registry)),
      platformTypeMapper_(std::move(platformTypeMapper)),
      referencingDelegate_(std::move(referencingDelegate)),
      notationStructureFactory_(std::move(factory)) {}

// Takes ownership of the adapter and connects it before it can be chosen. It locks the mutex that
// a walk holds, so it must not be called from an adapter or observer during a walk.
void QLGraphAdapter::addChildTypeAdapter(std::unique_ptr<QLPTypeAdapter> adapter) {
  std::lock_guard lock(mutex_);
  if (auto* node = dynamic_cast<QLPNodeTypeAdapter*>(adapter.get())) node->setGraphAdapter(this);
  if (auto* structuring = dynamic_cast<QLPNotationStructuringTypeAdapter*>(adapter.get())) {
    structuring->setNotationStructureFactory(notationStructureFactory_);
  }
  typeAdapters_.push_back(std::move(adapter));
  // The new adapter may rank better than one already chosen for a type, so earlier choices are
  // forgotten.
  typeToAdapterCache_.clear();
}

// Only a weak pointer is kept: whoever registers an observer must keep it alive, or it silently
// stops being told.
void QLGraphAdapter::addObserver(const std::shared_ptr<QLPGraphAdaptationObserver>& observer) {
  std::lock_guard lock(mutex_);
  observers_.push_back(observer);
}

void QLGraphAdapter::removeObserver(const QLPGraphAdaptationObserver* observer) {
  std::lock_guard lock(mutex_);
  // Observers that have died since they were added are swept out along with the one asked for.
  std::erase_if(observers_, [&](const auto& held) {
    auto strong = held.lock();
    return strong == nullptr || strong.get() == observer;
  });
}

// Called with mutex_ held by the walk.
template <class Call>
void QLGraphAdapter::notifyObservers(Call&& call) {
  // A referencing delegate that is also an observer is told without being registered, and before
  // the others.
  if (auto* delegate = dynamic_cast<QLPGraphAdaptationObserver*>(referencingDelegate_.get())) {
    call(*delegate);
  }
  for (const auto& held : observers_) {
    if (auto observer = held.lock()) call(*observer);
  }
}

bool QLGraphAdapter::isObjectInGraph(const QLObject& object) const {
  return referencingDelegate_->hasReferenceForObject(object);
}

std::string QLGraphAdapter::createReferenceForObjectInGraph(const QLObject& object) {
  return QLEncodeReference(registry_->classOf(object),
                           referencingDelegate_->referenceForObject(object));
}

QLObjectPtr QLGraphAdapter::objectInGraphForReference(std::string_view reference) const {
  const QLRuntimeClass* cls = nullptr;
  std::string identifier;
  // Unlike resolveReference, this does not check the class of the object found; a null `cls` is
  // passed on and left to the delegate.
  QLDecodeReference(reference, *registry_, cls, identifier);
  return referencingDelegate_->objectForReference(cls, identifier);
}

bool QLGraphAdapter::setObjectInGraphForReference(QLObjectPtr object, std::string_view reference) {
  const QLRuntimeClass* cls = nullptr;
  std::string identifier;
  QLDecodeReference(reference, *registry_, cls, identifier);
  // The class part of the reference is dropped and only the identifier is registered. The
  // delegate's answer is returned as it stands; defineObjects takes false to mean that the
  // identifier is already in use.
  return referencingDelegate_->didCreateObject(std::move(object), identifier);
}

// The lowest rank wins and a negative one means "cannot adapt": child ranks of -1, 3 and 1 give 1.
// With no fitting child the result is -1, so a graph adapter answers in the same terms as its
// children.
std::int64_t QLGraphAdapter::rankingToAdaptType(const QLTypeDescriptor* type) const {
  std::int64_t best = -1;
  for (const auto& adapter : typeAdapters_) {
    std::int64_t rank = adapter->rankingToAdaptType(type);
    if (rank >= 0 && (best < 0 || rank < best)) best = rank;
  }
  return best;
}

// Picks the child by the ranking rule above and remembers it by the descriptor's address. Failures
// are not remembered. As the cache changes here, callers must be inside a walk, which holds the
// mutex.
std::expected<QLPTypeAdapter*, Error> QLGraphAdapter::typeAdapterForDescriptor(
    const QLTypeDescriptor* type) {
  if (auto it = typeToAdapterCache_.find(type); it != typeToAdapterCache_.end()) return it->second;
  QLPTypeAdapter* chosen = nullptr;
  std::int64_t best = -1;
  for (const auto& adapter : typeAdapters_) {
    std::int64_t rank = adapter->rankingToAdaptType(type);
    // The strict comparison lets the adapter added first win a tie: for ranks 2, -1, 0, 0 the
    // third adapter is chosen, not the fourth.
    if (rank >= 0 && (best < 0 || rank < best)) {
      best = rank;
      chosen = adapter.get();
    }
  }
  if (chosen == nullptr) {
    return failure(QLNotationErrorCode::noTypeAdapter,
                   noTypeAdapterMessage(type != nullptr ? type->description() : "nil"));
  }
  typeToAdapterCache_.emplace(type, chosen);
  return chosen;
}

std::expected<const QLRuntimeClass*, Error> QLGraphAdapter::nativeClassForPlatformClassName(
    std::string_view platform, std::string_view className) const {
  // A native name is used as written; a name from another platform needs a mapper, and without one
  // it is an error rather than a guess that the names agree. The error below quotes the name found
  // in the notation, not the mapped one.
  std::string native(className);
  if (platform != kNativePlatform) {
    if (platformTypeMapper_ == nullptr) {
      return failure(QLNotationErrorCode::unknownClass,
                     noNativeClassMappingMessage(platform, className));
    }
    auto mapped = platformTypeMapper_->nativeClassNameForPlatform(platform, className);
    if (!mapped) return std::unexpected(mapped.error());
    native = std::move(*mapped);
  }
  const QLRuntimeClass* cls = registry_->classNamed(native);
  if (cls == nullptr) {
    return failure(QLNotationErrorCode::unknownClass,
                   noNativeClassMappingMessage(platform, className));
  }
  return cls;
}

// Writing.

std::expected<json::Value, Error> QLGraphAdapter::notationForObject(const QLAny& root) {
  // Only the outermost call adds "@platform", and only to a root written as an object, since a
  // scalar has no place for it. Once at the root is enough because defineObjects hands the
  // platform down to nested maps.
  if (inWalkOnThisThread()) return writePart(root, nullptr);
  auto notation = writeWhole(root, nullptr);
  if (notation && notation->is_object() && notation->contains(kClassKey)) {
    (*notation)[std::string(kPlatformKey)] = std::string(kNativePlatform);
  }
  return notation;
}

// The variant for a declared type adds no "@platform", even when it is the outermost call.
std::expected<json::Value, Error> QLGraphAdapter::notationForObject(const QLAny& object,
                                                                    const QLTypeDescriptor* type) {
  if (inWalkOnThisThread()) return writePart(object, type);
  return writeWhole(object, type);
}

// Bounded as the reader bounds what it reads, so that nothing is written that does not read back
// for being too deep.
std::expected<json::Value, Error> QLGraphAdapter::writeWhole(const QLAny& root,
                                                             const QLTypeDescriptor* type) {
  Walk walk(*this);
  // The object chain and the notation are measured separately because they differ. An array
  // holding the number 1 is one object deep, but its notation has three levels: the map, the list
  // under "items" and the number. In turn, references can keep the notation flat while the objects
  // form a long chain.
  if (QLMeasureObjectGraph(root, *registry_).depth > kMaxDepth) return tooDeep();
  auto notation = writePart(root, type);
  if (notation && notationDepth(*notation) > kMaxDepth) return tooDeep();
  return notation;
}

std::expected<void, Error> QLGraphAdapter::enter() {
  // The guard has already counted this level, so exactly kMaxDepth levels pass and the next one is
  // refused.
  if (depth_ > kMaxDepth) return tooDeep();
  return {};
}

std::expected<json::Value, Error> QLGraphAdapter::writePart(const QLAny& value,
                                                            const QLTypeDescriptor*) {
  DepthGuard guard(depth_);
  if (auto entered = enter(); !entered) return std::unexpected(entered.error());
  // Numbers, texts and the null placeholder are written as the scalars they stand for.
  const auto* held = std::get_if<QLObjectPtr>(&value);
  const QLAny object = held != nullptr ? QLAnyFromObject(*held) : value;
  if (isNil(object)) return json::Value(nullptr);

  // The type that is written is the value's own: its registered class, or its scalar kind. The
  // declared type only says what a reader may expect.
  const QLTypeDescriptor* type = nullptr;
  QLObjectPtr node = objectOf(object);
  const QLRuntimeClass* cls = nullptr;
  if (node != nullptr) {
    // The adapter and the "@class" name both come from the registry, so an object of an
    // unregistered class cannot be written at all.
    cls = registry_->classOf(*node);
    if (cls == nullptr) {
      return failure(
          QLNotationErrorCode::noTypeAdapter,
          noTypeAdapterMessage(std::string("unregistered type ") + typeid(*node).name()));
    }
    type = &cls->descriptor();
  } else if (std::holds_alternative<bool>(object)) {
    type = &QLPrimitiveTypeDescriptor::forType(QLPrimitiveType::boolean);
  } else if (std::holds_alternative<std::int64_t>(object)) {
    type = &QLPrimitiveTypeDescriptor::forType(QLPrimitiveType::integer);
  } else if (std::holds_alternative<double>(object)) {
    type = &QLPrimitiveTypeDescriptor::forType(QLPrimitiveType::floating);
  } else {
    // Not nil, an object, a boolean or a number, so what is left is text.
    type = &registry_->stringClass().descriptor();
  }
  auto adapter = typeAdapterForDescriptor(type);
  if (!adapter) return std::unexpected(adapter.error());

  auto* nodeAdapter = dynamic_cast<QLPNodeTypeAdapter*>(*adapter);
  // Scalars and objects with a leaf adapter are written whole by that adapter. They get no
  // identifier and so cannot be the target of a reference.
  if (node == nullptr || nodeAdapter == nullptr) return (*adapter)->notationForObject(object, type);

  // Held until the walk ends. A getter may hand out an object made for the call; if it were freed,
  // another could take its address and be mistaken for it by a delegate that tells objects apart
  // by address.
  written_.push_back(node);
  std::string identifier = referencingDelegate_->referenceForObject(*node);
  // The delegate alone decides when a reference is enough. In a cyclic graph this is what ends the
  // recursion; if it never says yes, the walk runs until enter() refuses the depth.
  if (referencingDelegate_->shouldWriteObjectAsReference(*node)) {
    json::Value reference = notationStructureFactory_->createMap();
    reference[std::string(kReferenceKey)] = QLEncodeReference(cls, identifier);
    return reference;
  }
  json::Value map = notationStructureFactory_->createMap();
  // The class and identifier are in place before observers and the adapter see the map; the
  // adapter adds its own keys beside them.
  map[std::string(kClassKey)] = cls->name();
  map[std::string(kIdKey)] = identifier;
  notifyObservers([&](QLPGraphAdaptationObserver& o) {
    o.willBeginAdaptingNotationObjectFromObject(*node, *this, *nodeAdapter);
  });
  // After a failure the observers get no closing call for this object, only the one for the whole
  // walk.
  if (auto filled = nodeAdapter->notationObjectForClassObject(*node, *cls, map); !filled) {
    return std::unexpected(filled.error());
  }
  notifyObservers([&](QLPGraphAdaptationObserver& o) {
    o.didFinishAdaptingNotationObject(map, *node, *this, *nodeAdapter);
  });
  return map;
}

// Reading.

std::expected<QLAny, Error> QLGraphAdapter::objectForNotation(const json::Value& notation) {
  return objectForNotation(notation, nullptr);
}

std::expected<QLAny, Error> QLGraphAdapter::objectForNotation(const json::Value& notation,
                                                              const QLTypeDescriptor* type) {
  if (inWalkOnThisThread()) return readPart(notation, type);
  Walk walk(*this);
  // The lambda gathers every failure into one result, so that the clean-up below runs for all of
  // them. It must run while `walk` is alive, because the walk's end clears the lists it needs.
  std::expected<QLAny, Error> result = [&]() -> std::expected<QLAny, Error> {
    if (auto defined = defineObjects(notation, kNativePlatform, 1); !defined) {
      return std::unexpected(defined.error());
    }
    auto read = readPart(notation, type);
    if (!read) return read;
    // References chain objects as long as they like while the notation itself stays flat.
    const QLObjectGraphShape shape = QLMeasureObjectGraph(*read, *registry_);
    if (shape.depth > kMaxDepth) return tooDeep();
    if (shape.cyclic) {
      // Objects that hold each other in a ring would never be freed by reference counting. The
      // pointer returned points at the root but shares ownership of the OwnedGraph, so the links
      // are cut when its last copy goes. Holding only an inner object does not keep the graph
      // together.
      auto owned = std::make_shared<OwnedGraph>(objectOf(*read), registry_, creationOrder_);
      return QLAny{QLObjectPtr(owned, owned->root.get())};
    }
    return read;
  }();
  if (!result) {
    // Cached objects first, so that what they held before the read is what they hold again.
    for (auto it = refreshed_.rbegin(); it != refreshed_.rend(); ++it) {
      for (const auto& [property, value] : it->values) (void)property->set(*it->object, value);
    }
    // Objects made by the failed read may already link in a ring, so dropping the tables would not
    // free them. Clearing these is enough: a plain list or map cannot be named by a reference, so
    // no new ring consists of those alone.
    for (const auto& object : creationOrder_) unlinkObject(*object, *registry_);
  }
  return result;
}

// The first pass: makes every node object, still unfilled, and registers its "@id". It counts
// levels in its own parameter, the root being 1, because it recurses over the notation itself and
// not through adapters, which `depth_` counts.
std::expected<void, Error> QLGraphAdapter::defineObjects(const json::Value& notation,
                                                         std::string_view platform,
                                                         std::size_t depth) {
  if (depth > kMaxDepth) return tooDeep();
  if (notation.is_array()) {
    for (const auto& element : notation) {
      if (auto defined = defineObjects(element, platform, depth + 1); !defined) return defined;
    }
    return {};
  }
  if (!notation.is_object()) return {};

  // A copy for each map, so that an "@platform" applies to this map and what lies below it but not
  // to its siblings.
  std::string scopePlatform(platform);
  if (auto it = notation.find(kPlatformKey); it != notation.end()) {
    if (!it->is_string()) {
      return failure(QLNotationErrorCode::invalidNotation, "\"@platform\" is not a platform name");
    }
    scopePlatform = it->get<std::string>();
  }
  if (auto it = notation.find(kClassKey); it != notation.end()) {
    if (!it->is_string()) {
      return failure(QLNotationErrorCode::invalidNotation, "\"@class\" is not a class name");
    }
    // readPart looks for "@ref" first, so with both keys present the object made here would never
    // be filled.
    if (notation.contains(kReferenceKey)) {
      return failure(QLNotationErrorCode::invalidNotation,
                     "A map is either an object (\"@class\") or a reference (\"@ref\")");
    }
    auto cls = nativeClassForPlatformClassName(scopePlatform, it->get<std::string>());
    if (!cls) return std::unexpected(cls.error());
    if (!(*cls)->isInstantiable()) {
      return failure(QLNotationErrorCode::invalidNotation,
                     "The class " + (*cls)->name() + " cannot be read from notation");
    }
    auto adapter = typeAdapterForDescriptor(&(*cls)->descriptor());
    if (!adapter) return std::unexpected(adapter.error());
    if (dynamic_cast<QLPNodeTypeAdapter*>(*adapter) == nullptr) {
      // A value: its adapter reads the whole map in phase 2; it holds no objects to define.
      valueMaps_.emplace(&notation, *cls);
      return {};
    }
    const QLRuntimeClass* created = *cls;
    if (const auto* substituting = dynamic_cast<const QLPClassSubstitutingTypeAdapter*>(*adapter)) {
      const QLRuntimeClass& wrapper = substituting->wrapperClassForClass(**cls);
      // The wrapper is used only if it is a subclass of the named class, so that the object still
      // fits wherever the named class is expected. "NSArray" can thus become "NSMutableArray",
      // while an unsuitable wrapper leaves the named class in place.
      if (wrapper.isSubclassOf(**cls) && wrapper.isInstantiable()) created = &wrapper;
    }
    auto initial = dynamic_cast<QLPNodeTypeAdapter*>(*adapter)->initialClassObjectForNotationObject(
        notation, *created);
    QLObjectPtr object = std::move(initial.object);
    const QLRuntimeClass* actual = object != nullptr ? registry_->classOf(*object) : nullptr;
    // Null, an unregistered class and an unrelated class all end here. Passing this check is what
    // lets readPart use the object's registered class without testing it for null.
    if (actual == nullptr || !actual->isSubclassOf(**cls)) {
      return failure(QLNotationErrorCode::invalidNotation,
                     "No object of class " + (*cls)->name() + " could be made");
    }
    // An existing object is about to be overwritten by the second pass, so its property values are
    // saved now for a failed read to put back. It stays out of `creationOrder_`, whose objects are
    // stripped of their links on failure.
    if (initial.existing) {
      Refreshed refreshed{object, {}};
      for (const QLProperty* property : QLRuntime::propertiesFor(*actual)) {
        refreshed.values.emplace_back(property, property->get(*object));
      }
      refreshed_.push_back(std::move(refreshed));
    } else {
      creationOrder_.push_back(object);
    }
    createdObjects_.emplace(&notation, object);
    // An object without "@id" is allowed; it just cannot be referred to.
    if (auto id = notation.find(kIdKey); id != notation.end()) {
      if (!id->is_string()) {
        return failure(QLNotationErrorCode::invalidNotation, "\"@id\" is not an identifier text");
      }
      if (!referencingDelegate_->didCreateObject(object, id->get<std::string>())) {
        return failure(
            QLNotationErrorCode::duplicateIdentifier,
            "The identifier \"" + id->get<std::string>() + "\" is given to more than one object");
      }
    }
  }
  for (const auto& [key, value] : notation.items()) {
    if (isReservedKey(key)) continue;
    if (auto defined = defineObjects(value, scopePlatform, depth + 1); !defined) return defined;
  }
  return {};
}

// Gives an object, nil or an error. The object may stand later in the notation, or be one whose
// filling is still under way, so an adapter may store it but must not rely on its contents yet.
std::expected<QLAny, Error> QLGraphAdapter::resolveReference(const json::Value& reference) {
  if (!reference.is_string()) {
    return failure(QLNotationErrorCode::invalidNotation, "\"@ref\" is not a reference text");
  }
  const auto& text = reference.get_ref<const std::string&>();
  const QLRuntimeClass* cls = nullptr;
  std::string identifier;
  QLDecodeReference(text, *registry_, cls, identifier);
  // A class that this framework does not know names an object it cannot hold.
  if (QLContainsReferenceSeparator(text) && cls == nullptr) return QLAny{};
  QLObjectPtr object = referencingDelegate_->objectForReference(cls, identifier);
  if (object == nullptr) {
    return failure(QLNotationErrorCode::unresolvedReference,
                   "The reference \"" + text + "\" names no object");
  }
  const QLRuntimeClass* actual = registry_->classOf(*object);
  // Without a class in the reference any object will do; with one, the object must be of that
  // class or a subclass.
  if (cls != nullptr && (actual == nullptr || !actual->isSubclassOf(*cls))) {
    return failure(QLNotationErrorCode::unresolvedReference,
                   "The reference \"" + text + "\" names an object of another class");
  }
  return QLAny{std::move(object)};
}

// The second pass. What is made depends on the notation alone; the declared type is not consulted.
std::expected<QLAny, Error> QLGraphAdapter::readPart(const json::Value& notation,
                                                     const QLTypeDescriptor*) {
  DepthGuard guard(depth_);
  if (auto entered = enter(); !entered) return std::unexpected(entered.error());
  switch (notation.type()) {
    case json::Value::value_t::null:
      return QLAny{};
    case json::Value::value_t::array: {
      auto array = std::make_shared<QLArray>();
      for (const auto& element : notation) {
        auto item = readPart(element, nullptr);
        if (!item) return item;
        array->items().push_back(QLElementFromAny(std::move(*item)));
      }
      return QLAny{QLObjectPtr(std::move(array))};
    }
    case json::Value::value_t::object: {
      if (auto it = notation.find(kReferenceKey); it != notation.end())
        return resolveReference(*it);
      // Lookups go by node address, so an adapter must pass on the very nodes it was given. A copy
      // is in neither table and would be read as a plain dictionary, even with "@class" in it.
      if (auto value = valueMaps_.find(&notation); value != valueMaps_.end()) {
        const QLTypeDescriptor* valueType = &value->second->descriptor();
        auto adapter = typeAdapterForDescriptor(valueType);
        if (!adapter) return std::unexpected(adapter.error());
        return (*adapter)->objectForNotation(notation, valueType);
      }
      auto created = createdObjects_.find(&notation);
      if (created == createdObjects_.end()) {
        auto dictionary = std::make_shared<QLDictionary>();
        for (const auto& [key, value] : notation.items()) {
          if (key == kPlatformKey || key == kIdKey) continue;
          auto entry = readPart(value, nullptr);
          if (!entry) return entry;
          dictionary->set(key, QLElementFromAny(std::move(*entry)));
        }
        return QLAny{QLObjectPtr(std::move(dictionary))};
      }
      QLObjectPtr object = created->second;
      // The object's actual class, which may be a subclass of the one named in the notation, picks
      // the adapter.
      const QLRuntimeClass& cls = *registry_->classOf(*object);
      auto adapter = typeAdapterForDescriptor(&cls.descriptor());
      if (!adapter) return std::unexpected(adapter.error());
      auto* node = dynamic_cast<QLPNodeTypeAdapter*>(*adapter);
      if (node == nullptr) {
        return failure(QLNotationErrorCode::noTypeAdapter,
                       noTypeAdapterMessage(cls.descriptor().description()));
      }
      notifyObservers([&](QLPGraphAdaptationObserver& o) {
        o.willBeginAdaptingObjectFromNotationObject(notation, *this, *node);
      });
      // The object is filled in place, so references handed out earlier see the contents as well.
      if (auto filled = node->completeInitialClassObject(*object, notation, cls); !filled) {
        return std::unexpected(filled.error());
      }
      notifyObservers([&](QLPGraphAdaptationObserver& o) {
        o.didFinishAdaptingObject(*object, notation, *this, *node);
      });
      return QLAny{std::move(object)};
    }
    default:
      break;
  }
  // The leaf adapters decide how a scalar of each kind reads.
  const QLTypeDescriptor* type = nullptr;
  switch (notation.type()) {
    case json::Value::value_t::boolean:
      type = &QLPrimitiveTypeDescriptor::forType(QLPrimitiveType::boolean);
      break;
    // The JSON library parses 3 as unsigned and -3 as signed; both go to the integer adapter,
    // while 3.0 is a float and goes to the floating one.
    case json::Value::value_t::number_integer:
    case json::Value::value_t::number_unsigned:
      type = &QLPrimitiveTypeDescriptor::forType(QLPrimitiveType::integer);
      break;
    case json::Value::value_t::number_float:
      type = &QLPrimitiveTypeDescriptor::forType(QLPrimitiveType::floating);
      break;
    case json::Value::value_t::string:
      type = &registry_->stringClass().descriptor();
      break;
    default:
      return failure(QLNotationErrorCode::invalidNotation, "The notation holds binary data");
  }
  auto adapter = typeAdapterForDescriptor(type);
  if (!adapter) return std::unexpected(adapter.error());
  return (*adapter)->objectForNotation(notation, type);
}

// Clears everything reachable from the root, through weak properties too and with no exception for
// managed objects, so it suits only a graph that nothing else still needs.
void QLUnlinkObjectGraph(const QLAny& root, const QLTypeRegistry& registry) {
  unlinkGraph(root, registry, [](const QLObject&) { return true; });
}

// A depth-first walk with its own stack, so a long chain of objects cannot exhaust the call stack.
// An object without links has height 1, any other one more than its highest child. If A links to B
// and C, and B to C, then C is 1, B 2 and A 3, which is the depth. A root that holds no object
// gives the default shape.
QLObjectGraphShape QLMeasureObjectGraph(const QLAny& root, const QLTypeRegistry& registry) {
  QLObjectGraphShape shape;
  QLObjectPtr start = objectOf(root);
  if (start == nullptr) return shape;
  struct Frame {
    const QLObject* object;
    std::vector<QLObjectPtr> children;
    std::size_t next = 0;
    std::size_t height = 1;
  };
  // The height of each object left behind; 0 for one on the chain being walked.
  std::unordered_map<const QLObject*, std::size_t> heights;
  // Getters may hand out objects made for the call (a list property kept as a vector); holding
  // every object met keeps an address from being reused during the walk.
  std::vector<QLObjectPtr> held;
  std::vector<Frame> chain;
  auto enter = [&](QLObjectPtr object) {
    Frame frame{object.get(), {}, 0, 1};
    // Weak links are left out: they keep nothing alive, so a ring closed by one needs no owner.
    forEachLinkedObject(*object, registry, false,
                        [&](QLObjectPtr child) { frame.children.push_back(std::move(child)); });
    heights.emplace(object.get(), 0);
    held.push_back(std::move(object));
    chain.push_back(std::move(frame));
  };
  enter(std::move(start));
  while (!chain.empty()) {
    Frame& top = chain.back();
    if (top.next < top.children.size()) {
      // `next` moves on before enter() is called, because enter() may reallocate `chain` and leave
      // `top` dangling; nothing may use `top` after it.
      QLObjectPtr child = std::move(top.children[top.next++]);
      auto known = heights.find(child.get());
      if (known == heights.end()) {
        enter(std::move(child));
      } else if (known->second == 0) {
        // The child is still on the chain, so this link closes a ring. It adds no height: for A
        // and B linking to each other B gets 1, A gets 2, and the walk ends.
        shape.cyclic = true;
      } else {
        // A finished object shared by several parents lends its stored height instead of being
        // walked again, so the work grows with the links and not with the number of paths.
        top.height = std::max(top.height, known->second + 1);
      }
      continue;
    }
    // Copied because pop_back destroys the frame that `top` refers to. The height then passes up
    // to the parent, which is now the last frame.
    const std::size_t height = top.height;
    heights[top.object] = height;
    chain.pop_back();
    if (!chain.empty()) chain.back().height = std::max(chain.back().height, height + 1);
    shape.depth = std::max(shape.depth, height);
  }
  return shape;
}

}  // namespace zanthe
