// Notation configurations: each assembles one working serializer (a graph adapter with its type
// adapters, a platform type mapper and a referencing delegate) and adds the entry points the
// older layer uses: object graph to notation and back, to and from JSON text, and to and from
// data.
//
//   QLZantheJSONKorvaneConfiguration configuration(registry);
//   std::expected<std::string, Error> text = configuration.notationStringForObject(ruleSet);
//   std::expected<QLAny, Error> copy = configuration.objectForNotationString(*text);
//
// Levels, from general to specific: the base (components and notation), the managed-object level
// (references that the notation does not define resolve through a managed-object cache), the
// string level (JSON text and data, UTF-8, "application/json") and the product's configuration,
// whose mapper holds both embedded class maps. Each component is made once, on first use, by its
// create... operation, which a subclass overrides to change that one component.
//
// Threads: a configuration may be used from several threads; its graph adapter serialises the
// walks. Bad input (text that is not JSON, unknown classes, dangling references, too deep a
// nesting, values of the wrong type) is returned as a notation error, never thrown.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/infrastructure/notation/QLGraphAdapter.hpp"

namespace zanthe {

class QLPSerializer {
 public:
  virtual ~QLPSerializer() = default;
  virtual std::expected<std::vector<std::uint8_t>, Error> dataForObject(const QLAny& graph) = 0;
  virtual std::expected<QLAny, Error> objectFromData(std::span<const std::uint8_t> data) = 0;
};

class QLKorvaneConfigurationBase {
 public:
  explicit QLKorvaneConfigurationBase(std::shared_ptr<const QLTypeRegistry> registry)
      : registry_(std::move(registry)) {}
  virtual ~QLKorvaneConfigurationBase() = default;
  QLKorvaneConfigurationBase(const QLKorvaneConfigurationBase&) = delete;
  QLKorvaneConfigurationBase& operator=(const QLKorvaneConfigurationBase&) = delete;

  QLGraphAdapter& graphAdapter();
  const std::shared_ptr<const QLPPlatformTypeMapper>& platformTypeMapper();
  const std::shared_ptr<QLPReferencingDelegate>& objectReferencingDelegate();
  const std::shared_ptr<const QLPNotationStructureFactory>& notationStructureFactory();
  const std::shared_ptr<const QLTypeRegistry>& registry() const { return registry_; }

  std::expected<QLAny, Error> objectForNotation(const json::Value& notation);
  std::expected<json::Value, Error> notationForObject(const QLAny& graph);

 protected:
  // A mapper without mappings: notation is read in native class names only.
  virtual std::shared_ptr<const QLPPlatformTypeMapper> createPlatformTypeMapper();
  virtual std::shared_ptr<QLPReferencingDelegate> createObjectReferencingDelegate();
  // A QLJSONNotationStructureFactory.
  virtual std::shared_ptr<const QLPNotationStructureFactory> createNotationStructureFactory();
  // A graph adapter with the value adapters (scalars, then A, B, C, C2, D), the collection
  // adapters (arrays, dictionaries, sets, ordered sets), the index-path set and map adapters and
  // the object adapter, in that order.
  virtual std::unique_ptr<QLGraphAdapter> createGraphAdapter();

 private:
  void makeComponents();

  std::shared_ptr<const QLTypeRegistry> registry_;
  std::once_flag made_;
  std::shared_ptr<const QLPPlatformTypeMapper> platformTypeMapper_;
  std::shared_ptr<const QLPNotationStructureFactory> notationStructureFactory_;
  std::shared_ptr<QLPReferencingDelegate> objectReferencingDelegate_;
  std::unique_ptr<QLGraphAdapter> graphAdapter_;
};

class QLManagedObjectKorvaneConfiguration : public QLKorvaneConfigurationBase {
 public:
  QLManagedObjectKorvaneConfiguration(std::shared_ptr<const QLTypeRegistry> registry,
                                      std::shared_ptr<QLPManagedObjectCache> managedObjectCache)
      : QLKorvaneConfigurationBase(std::move(registry)),
        managedObjectCache_(std::move(managedObjectCache)) {}

  // May be null: then only the notation's own objects resolve references.
  const std::shared_ptr<QLPManagedObjectCache>& managedObjectCache() const {
    return managedObjectCache_;
  }
  const std::shared_ptr<QLPReferencingDelegate>& managedObjectReferencingDelegate() {
    return objectReferencingDelegate();
  }

 protected:
  std::shared_ptr<QLPReferencingDelegate> createObjectReferencingDelegate() override;
  // With a cache, the base's adapters and a QLManagedObjectTypeAdapter over it.
  std::unique_ptr<QLGraphAdapter> createGraphAdapter() override;

 private:
  std::shared_ptr<QLPManagedObjectCache> managedObjectCache_;
};

class QLKorvaneStringConfiguration : public QLManagedObjectKorvaneConfiguration,
                                     public QLPSerializer {
 public:
  // The platform's code of UTF-8, the only encoding the text is written in.
  static constexpr std::uint64_t kUTF8StringEncoding = 4;
  static constexpr std::string_view kMimeType = "application/json";

  explicit QLKorvaneStringConfiguration(std::shared_ptr<const QLTypeRegistry> registry,
                                        std::shared_ptr<QLPManagedObjectCache> cache = nullptr)
      : QLManagedObjectKorvaneConfiguration(std::move(registry), std::move(cache)) {}

  std::expected<std::string, Error> notationStringForObject(const QLAny& graph);
  // Text that is not JSON (malformed, truncated, not UTF-8, nested beyond the parser's limit)
  // fails with `invalidJSON`.
  std::expected<QLAny, Error> objectForNotationString(std::string_view text);
  std::uint64_t stringEncoding() const { return kUTF8StringEncoding; }
  std::string_view mimeType() const { return kMimeType; }

  std::expected<std::vector<std::uint8_t>, Error> dataForObject(const QLAny& graph) override;
  std::expected<QLAny, Error> objectFromData(std::span<const std::uint8_t> data) override;
};

class QLZantheJSONKorvaneConfiguration : public QLKorvaneStringConfiguration {
 public:
  using QLKorvaneStringConfiguration::QLKorvaneStringConfiguration;

 protected:
  // A QLPlatformClassMapper holding the Foundation and the application-model class maps.
  std::shared_ptr<const QLPPlatformTypeMapper> createPlatformTypeMapper() override;
};

}  // namespace zanthe
