#include "legacy/infrastructure/notation/QLIndexPathCollectionTypeAdapter.hpp"

#include <charconv>
#include <limits>

#include "legacy/infrastructure/notation/QLGraphAdapter.hpp"
#include "legacy/infrastructure/notation/QLReference.hpp"

namespace zanthe {

namespace {

constexpr std::uint32_t kMaxIndex = std::numeric_limits<std::int32_t>::max();

std::unexpected<Error> invalid(QLNotationErrorCode code, std::string message) {
  return std::unexpected(makeNotationError(code, std::move(message)));
}

}  // namespace

std::optional<std::string> QLIndexPathCollectionTypeAdapter::keyForIndex(std::uint32_t index) {
  if (index > kMaxIndex) return std::nullopt;
  return std::to_string(static_cast<std::int32_t>(index));
}

std::optional<std::uint32_t> QLIndexPathCollectionTypeAdapter::indexForKey(std::string_view key) {
  if (key.empty() || (key.size() > 1 && key.front() == '0')) return std::nullopt;
  std::uint32_t index = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
  if (error != std::errc{} || end != key.data() + key.size() || index > kMaxIndex) {
    return std::nullopt;
  }
  return index;
}

std::int64_t QLIndexPathCollectionTypeAdapter::rankingToAdaptType(
    const QLTypeDescriptor* type) const {
  if (type == nullptr) return -1;
  return QLClassInheritanceStepCount(&klass_, type->describedClass());
}

std::expected<void, Error> QLIndexPathCollectionTypeAdapter::notationObjectForClassObject(
    const QLObject& object, const QLRuntimeClass&, json::Value& root) {
  return enumerateIndexPathCollection(
      object, [&](const QLIndexPath& path, const QLAny& stored) -> std::expected<void, Error> {
        json::Value* node = &root;
        for (std::uint32_t index : path) {
          auto key = keyForIndex(index);
          if (!key) {
            return invalid(QLNotationErrorCode::invalidIndexPath,
                           "The index " + std::to_string(index) + " is beyond the index range");
          }
          json::Value& children = (*node)[std::string(kChildrenKey)];
          if (!children.is_object())
            children = graphAdapter()->notationStructureFactory().createMap();
          json::Value& child = children[*key];
          if (!child.is_object()) child = graphAdapter()->notationStructureFactory().createMap();
          node = &child;
        }
        auto notation = graphAdapter()->notationForObject(stored, nullptr);
        if (!notation) return std::unexpected(notation.error());
        (*node)[std::string(kObjectKey)] = std::move(*notation);
        return {};
      });
}

std::expected<void, Error> QLIndexPathCollectionTypeAdapter::completeInitialClassObject(
    QLObject& object, const json::Value& notation, const QLRuntimeClass&) {
  QLIndexPath path;
  return buildIndexPathCollection(object, notation, path);
}

// Recursion is bounded: the graph adapter has checked the depth of the whole notation before any
// object is filled.
std::expected<void, Error> QLIndexPathCollectionTypeAdapter::buildIndexPathCollection(
    QLObject& collection, const json::Value& node, QLIndexPath& path) {
  if (!node.is_object()) {
    return invalid(QLNotationErrorCode::invalidNotation, "An index-path node is not a map");
  }
  if (auto stored = node.find(kObjectKey); stored != node.end()) {
    auto value = graphAdapter()->objectForNotation(*stored, nullptr);
    if (!value) return std::unexpected(value.error());
    addToCollection(collection, path, std::move(*value));
  }
  auto children = node.find(kChildrenKey);
  if (children == node.end()) return {};
  if (!children->is_object()) {
    return invalid(QLNotationErrorCode::invalidNotation, "\"children\" of a node is not a map");
  }
  for (const auto& [key, child] : children->items()) {
    auto index = indexForKey(key);
    if (!index) {
      return invalid(QLNotationErrorCode::invalidIndexPath,
                     "The index-path key \"" + key + "\" is not an index");
    }
    path.push_back(*index);
    auto built = buildIndexPathCollection(collection, child, path);
    path.pop_back();
    if (!built) return built;
  }
  return {};
}

std::expected<void, Error> QLIndexPathSetTypeAdapter::enumerateIndexPathCollection(
    const QLObject& collection, const Handler& handler) {
  for (const auto& path : dynamic_cast<const QLIndexPathSet&>(collection).paths) {
    if (auto done = handler(path, QLAny{true}); !done) return done;
  }
  return {};
}

void QLIndexPathSetTypeAdapter::addToCollection(QLObject& collection, const QLIndexPath& path,
                                                QLAny) {
  dynamic_cast<QLIndexPathSet&>(collection).addIndexPath(path);
}

std::expected<void, Error> QLIndexPathMapTypeAdapter::enumerateIndexPathCollection(
    const QLObject& collection, const Handler& handler) {
  for (const auto& [path, object] : dynamic_cast<const QLIndexPathMap&>(collection).objects) {
    if (auto done = handler(path, object); !done) return done;
  }
  return {};
}

void QLIndexPathMapTypeAdapter::addToCollection(QLObject& collection, const QLIndexPath& path,
                                                QLAny object) {
  dynamic_cast<QLIndexPathMap&>(collection).setObject(std::move(object), path);
}

}  // namespace zanthe
