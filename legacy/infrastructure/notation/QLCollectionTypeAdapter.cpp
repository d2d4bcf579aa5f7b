#include "legacy/infrastructure/notation/QLCollectionTypeAdapter.hpp"

#include "legacy/infrastructure/notation/QLGraphAdapter.hpp"
#include "legacy/infrastructure/notation/QLReference.hpp"

namespace zanthe {

namespace {

std::unexpected<Error> notAList(std::string_view key) {
  std::string message = "\"";
  message += key;
  message += "\" of a collection is not ";
  message += key == QLCollectionTypeAdapter::kItemsKey ? "a list" : "a map";
  return std::unexpected(makeNotationError(QLNotationErrorCode::invalidNotation, message));
}

}  // namespace

std::int64_t QLCollectionTypeAdapter::rankingToAdaptType(const QLTypeDescriptor* type) const {
  if (type == nullptr || type->describedClass() == nullptr) return -1;
  const QLClass* cls = type->describedClass();
  std::int64_t array = QLClassInheritanceStepCount(&registry_->arrayClass(), cls);
  if (array >= 0) return array;
  return QLClassInheritanceStepCount(&registry_->dictionaryClass(), cls);
}

std::expected<void, Error> QLCollectionTypeAdapter::notationObjectForClassObject(
    const QLObject& object, const QLClass&, json::Value& map) {
  if (const auto* array = dynamic_cast<const QLArray*>(&object)) {
    json::Value items = json::Value::array();
    for (const auto& item : array->items) {
      auto notation = graphAdapter()->notationForObject(item, nullptr);
      if (!notation) return std::unexpected(notation.error());
      items.push_back(std::move(*notation));
    }
    map[std::string(kItemsKey)] = std::move(items);
    return {};
  }
  const auto& dictionary = dynamic_cast<const QLDictionary&>(object);
  json::Value entries = json::Value::object();
  for (const auto& [key, value] : dictionary.entries) {
    auto notation = graphAdapter()->notationForObject(value, nullptr);
    if (!notation) return std::unexpected(notation.error());
    entries[key] = std::move(*notation);
  }
  map[std::string(kEntriesKey)] = std::move(entries);
  return {};
}

std::expected<void, Error> QLCollectionTypeAdapter::completeInitialClassObject(
    QLObject& object, const json::Value& notation, const QLClass&) {
  if (auto* array = dynamic_cast<QLArray*>(&object)) {
    auto it = notation.find(kItemsKey);
    if (it == notation.end()) return {};
    if (!it->is_array()) return notAList(kItemsKey);
    for (const auto& element : *it) {
      auto item = graphAdapter()->objectForNotation(element, nullptr);
      if (!item) return std::unexpected(item.error());
      array->items.push_back(std::move(*item));
    }
    return {};
  }
  auto& dictionary = dynamic_cast<QLDictionary&>(object);
  auto it = notation.find(kEntriesKey);
  if (it == notation.end()) return {};
  if (!it->is_object()) return notAList(kEntriesKey);
  for (const auto& [key, element] : it->items()) {
    auto value = graphAdapter()->objectForNotation(element, nullptr);
    if (!value) return std::unexpected(value.error());
    dictionary.set(key, std::move(*value));
  }
  return {};
}

}  // namespace zanthe
