#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"

#include <stdexcept>

#include "legacy/infrastructure/notation/QLClassMaps.hpp"
#include "legacy/infrastructure/notation/QLCollectionTypeAdapter.hpp"
#include "legacy/infrastructure/notation/QLIndexPathCollectionTypeAdapter.hpp"
#include "legacy/infrastructure/notation/QLObjectTypeAdapter.hpp"
#include "legacy/infrastructure/notation/QLValueClassTypeAdapters.hpp"
#include "legacy/infrastructure/notation/QLValueTypeAdapter.hpp"
#include "platform/Json.hpp"

namespace zanthe {

void QLKorvaneConfigurationBase::makeComponents() {
  std::call_once(made_, [this] {
    platformTypeMapper_ = createPlatformTypeMapper();
    notationStructureFactory_ = createNotationStructureFactory();
    objectReferencingDelegate_ = createObjectReferencingDelegate();
    graphAdapter_ = createGraphAdapter();
  });
}

QLGraphAdapter& QLKorvaneConfigurationBase::graphAdapter() {
  makeComponents();
  return *graphAdapter_;
}

const std::shared_ptr<const QLPPlatformTypeMapper>&
QLKorvaneConfigurationBase::platformTypeMapper() {
  makeComponents();
  return platformTypeMapper_;
}

const std::shared_ptr<QLPReferencingDelegate>&
QLKorvaneConfigurationBase::objectReferencingDelegate() {
  makeComponents();
  return objectReferencingDelegate_;
}

const std::shared_ptr<const QLPNotationStructureFactory>&
QLKorvaneConfigurationBase::notationStructureFactory() {
  makeComponents();
  return notationStructureFactory_;
}

std::expected<QLAny, Error> QLKorvaneConfigurationBase::objectForNotation(
    const json::Value& notation) {
  return graphAdapter().objectForNotation(notation);
}

std::expected<json::Value, Error> QLKorvaneConfigurationBase::notationForObject(
    const QLAny& graph) {
  return graphAdapter().notationForObject(graph);
}

std::shared_ptr<const QLPPlatformTypeMapper>
QLKorvaneConfigurationBase::createPlatformTypeMapper() {
  return std::make_shared<QLPlatformClassMapper>();
}

std::shared_ptr<const QLPNotationStructureFactory>
QLKorvaneConfigurationBase::createNotationStructureFactory() {
  return std::make_shared<QLJSONNotationStructureFactory>();
}

std::shared_ptr<QLPReferencingDelegate>
QLKorvaneConfigurationBase::createObjectReferencingDelegate() {
  return std::make_shared<QLGraphReferenceEncoder>();
}

std::unique_ptr<QLGraphAdapter> QLKorvaneConfigurationBase::createGraphAdapter() {
  // Components made before this one are passed in directly: the accessors would wait on the
  // creation under way.
  auto graph = std::make_unique<QLGraphAdapter>(
      registry_, platformTypeMapper_, objectReferencingDelegate_, notationStructureFactory_);
  graph->addChildTypeAdapter(std::make_unique<QLValueTypeAdapter>(registry_));
  graph->addChildTypeAdapter(std::make_unique<QLValueTypeAdapterA>(registry_));
  graph->addChildTypeAdapter(std::make_unique<QLValueTypeAdapterB>(registry_));
  graph->addChildTypeAdapter(std::make_unique<QLValueTypeAdapterC>(registry_));
  graph->addChildTypeAdapter(std::make_unique<QLValueTypeAdapterC2>(registry_));
  graph->addChildTypeAdapter(std::make_unique<QLValueTypeAdapterD>(registry_));
  graph->addChildTypeAdapter(std::make_unique<QLCollectionTypeAdapter>(registry_));
  graph->addChildTypeAdapter(std::make_unique<QLSubstitutingTypeAdapterB>(registry_));
  graph->addChildTypeAdapter(std::make_unique<QLValueTypeAdapterE>(registry_));
  graph->addChildTypeAdapter(std::make_unique<QLValueTypeAdapterF>(registry_));
  graph->addChildTypeAdapter(std::make_unique<QLIndexPathSetTypeAdapter>(registry_));
  graph->addChildTypeAdapter(std::make_unique<QLIndexPathMapTypeAdapter>(registry_));
  graph->addChildTypeAdapter(std::make_unique<QLPlainObjectTypeAdapter>(registry_));
  return graph;
}

std::unique_ptr<QLGraphAdapter> QLManagedObjectKorvaneConfiguration::createGraphAdapter() {
  auto graph = QLKorvaneConfigurationBase::createGraphAdapter();
  if (managedObjectCache_ != nullptr) {
    graph->addChildTypeAdapter(
        std::make_unique<QLManagedObjectTypeAdapter>(registry(), managedObjectCache_));
  }
  return graph;
}

std::shared_ptr<QLPReferencingDelegate>
QLManagedObjectKorvaneConfiguration::createObjectReferencingDelegate() {
  return std::make_shared<QLGraphReferenceEncoder>(managedObjectCache_);
}

std::expected<std::string, Error> QLKorvaneStringConfiguration::notationStringForObject(
    const QLAny& graph) {
  auto notation = notationForObject(graph);
  if (!notation) return std::unexpected(notation.error());
  return json::encodeText(*notation);
}

std::expected<QLAny, Error> QLKorvaneStringConfiguration::objectForNotationString(
    std::string_view text) {
  auto notation = json::parse(text);
  if (!notation) {
    return std::unexpected(
        makeNotationError(QLNotationErrorCode::invalidJSON,
                          "The notation text is not JSON: " + notation.error().description()));
  }
  return objectForNotation(*notation);
}

std::expected<std::vector<std::uint8_t>, Error> QLKorvaneStringConfiguration::dataForObject(
    const QLAny& graph) {
  auto text = notationStringForObject(graph);
  if (!text) return std::unexpected(text.error());
  return std::vector<std::uint8_t>(text->begin(), text->end());
}

std::expected<QLAny, Error> QLKorvaneStringConfiguration::objectFromData(
    std::span<const std::uint8_t> data) {
  return objectForNotationString(
      std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::shared_ptr<const QLPPlatformTypeMapper>
QLZantheJSONKorvaneConfiguration::createPlatformTypeMapper() {
  auto mapper = std::make_shared<QLPlatformClassMapper>();
  for (auto text : {QLFoundationClassMapText(), QLApplicationModelClassMapText()}) {
    if (auto registered = mapper->registerPlatformClassMappingsFromJSON(text); !registered) {
      // The maps are our own constant data; a fault in them is a build fault.
      throw std::logic_error(registered.error().localizedDescription);
    }
  }
  return mapper;
}

}  // namespace zanthe
