#include "legacy/infrastructure/notation/QLCollectionTypeAdapter.hpp"

#include <stdexcept>

#include "legacy/infrastructure/notation/QLGraphAdapter.hpp"
#include "legacy/infrastructure/notation/QLReference.hpp"

namespace zanthe {

namespace {

std::unexpected<Error> notA(std::string_view key, std::string_view kind) {
  std::string message = "\"";
  message += key;
  message += "\" of a collection is not ";
  message += kind;
  return std::unexpected(makeNotationError(QLNotationErrorCode::invalidNotation, message));
}

// Each element of `list` read through the graph adapter, in order.
template <class Add>
std::expected<void, Error> readElements(QLGraphAdapter& graph, const json::Value& notation,
                                        std::string_view key, Add&& add) {
  auto it = notation.find(key);
  if (it == notation.end()) return {};
  if (!it->is_array()) return notA(key, "a list");
  for (const auto& element : *it) {
    auto item = graph.objectForNotation(element, nullptr);
    if (!item) return std::unexpected(item.error());
    add(std::move(*item));
  }
  return {};
}

std::expected<json::Value, Error> writeElements(QLGraphAdapter& graph,
                                                const std::vector<QLObjectPtr>& elements) {
  json::Value list = graph.notationStructureFactory().createList();
  for (const auto& element : elements) {
    auto notation = graph.notationForObject(QLAnyFromObject(element), nullptr);
    if (!notation) return std::unexpected(notation.error());
    list.push_back(std::move(*notation));
  }
  return list;
}

// The entries of a dictionary are read as notation like any map, where these keys say what the map
// is; under them a value would not read back as itself.
std::expected<void, Error> checkEntryKey(const std::string& key) {
  if (!QLGraphAdapter::isReservedKey(key)) return {};
  return std::unexpected(
      makeNotationError(QLNotationErrorCode::invalidNotation,
                        "The dictionary key \"" + key + "\" is reserved by the notation"));
}

}  // namespace

QLCollectionTypeAdapterBase::QLCollectionTypeAdapterBase(
    std::shared_ptr<const QLTypeRegistry> registry, std::string_view className)
    : registry_(std::move(registry)), klass_(registry_->classNamed(className)) {
  if (klass_ == nullptr) {
    throw std::logic_error("the collection class " + std::string(className) + " is not registered");
  }
}

std::int64_t QLCollectionTypeAdapterBase::rankingToAdaptType(const QLTypeDescriptor* type) const {
  if (type == nullptr || type->describedClass() == nullptr) return -1;
  return QLClassInheritanceStepCount(klass_, type->describedClass());
}

const QLRuntimeClass& QLCollectionTypeAdapterBase::wrapperClassForClass(
    const QLRuntimeClass& cls) const {
  // A subclass of the collection is its own stand-in; an immutable name is an alias of klass_.
  return cls.isSubclassOf(*klass_) ? cls : *klass_;
}

std::expected<void, Error> QLCollectionTypeAdapter::notationObjectForClassObject(
    const QLObject& object, const QLRuntimeClass&, json::Value& map) {
  auto items = writeElements(*graphAdapter(), dynamic_cast<const QLArray&>(object).items());
  if (!items) return std::unexpected(items.error());
  map[std::string(kItemsKey)] = std::move(*items);
  return {};
}

std::expected<void, Error> QLCollectionTypeAdapter::completeInitialClassObject(
    QLObject& object, const json::Value& notation, const QLRuntimeClass&) {
  auto& array = dynamic_cast<QLArray&>(object);
  return readElements(*graphAdapter(), notation, kItemsKey, [&](QLAny item) {
    array.items().push_back(QLElementFromAny(std::move(item)));
  });
}

std::expected<void, Error> QLSubstitutingTypeAdapterB::notationObjectForClassObject(
    const QLObject& object, const QLRuntimeClass&, json::Value& map) {
  const auto& dictionary = dynamic_cast<const QLDictionary&>(object);
  json::Value entries = graphAdapter()->notationStructureFactory().createMap();
  for (const auto& [key, value] : dictionary.entries()) {
    if (auto checked = checkEntryKey(key); !checked) return checked;
    auto notation = graphAdapter()->notationForObject(QLAnyFromObject(value), nullptr);
    if (!notation) return std::unexpected(notation.error());
    entries[key] = std::move(*notation);
  }
  map[std::string(kEntriesKey)] = std::move(entries);
  return {};
}

std::expected<void, Error> QLSubstitutingTypeAdapterB::completeInitialClassObject(
    QLObject& object, const json::Value& notation, const QLRuntimeClass&) {
  auto& dictionary = dynamic_cast<QLDictionary&>(object);
  auto it = notation.find(kEntriesKey);
  if (it == notation.end()) return {};
  if (!it->is_object()) return notA(kEntriesKey, "a map");
  for (const auto& [key, element] : it->items()) {
    if (auto checked = checkEntryKey(key); !checked) return checked;
    auto value = graphAdapter()->objectForNotation(element, nullptr);
    if (!value) return std::unexpected(value.error());
    dictionary.set(key, QLElementFromAny(std::move(*value)));
  }
  return {};
}

std::expected<void, Error> QLSetTypeAdapterBase::notationObjectForClassObject(
    const QLObject& object, const QLRuntimeClass&, json::Value& map) {
  auto members = writeElements(*graphAdapter(), dynamic_cast<const QLSetBase&>(object).members());
  if (!members) return std::unexpected(members.error());
  map[std::string(kMembersKey)] = std::move(*members);
  return {};
}

std::expected<void, Error> QLSetTypeAdapterBase::completeInitialClassObject(
    QLObject& object, const json::Value& notation, const QLRuntimeClass&) {
  auto& set = dynamic_cast<QLSetBase&>(object);
  return readElements(*graphAdapter(), notation, kMembersKey,
                      [&](QLAny member) { set.add(QLElementFromAny(std::move(member))); });
}

}  // namespace zanthe
