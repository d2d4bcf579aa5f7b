// QLPTypeAdapter and the node-adapter protocol: the parts of the notation serializer that turn
// one kind of value into notation and back. The graph adapter picks, for each value, the child
// adapter that ranks best for the value's type and hands the work to it; node adapters (objects,
// collections) reach every part of their value through the graph adapter again, so that each
// part gets its own adapter and takes part in reference tracking.
//
//   std::int64_t rank = adapter.rankingToAdaptType(&cls.descriptor());  // -1: not this adapter
//
// Rankings: -1 means the adapter cannot adapt the type; otherwise lower is closer (0 for the
// adapter's own class, 1 for a direct subclass, ...). Adapters hold no locks: they are used from
// within one walk of their graph adapter at a time.
#pragma once

#include <cstdint>
#include <expected>

#include "legacy/infrastructure/notation/QLRuntimeClass.hpp"
#include "platform/Error.hpp"
#include "platform/json/Decoder.hpp"

namespace zanthe {

class QLGraphAdapter;

class QLPTypeAdapter {
 public:
  virtual ~QLPTypeAdapter() = default;
  virtual std::int64_t rankingToAdaptType(const QLTypeDescriptor* type) const = 0;
  virtual std::expected<QLAny, Error> objectForNotation(const json::Value& notation,
                                                        const QLTypeDescriptor* type) = 0;
  virtual std::expected<json::Value, Error> notationForObject(const QLAny& object,
                                                              const QLTypeDescriptor* type) = 0;
};

// A structured value (a model object, a collection). Writing: the graph adapter makes the
// object's notation map (with its class name and identifier) and lets the adapter add the
// contents. Reading runs in two phases so that references to an object resolve while its own
// contents are still read: the graph adapter first creates every object of the notation empty,
// then asks each object's adapter to fill it.
class QLPNodeTypeAdapter : public QLPTypeAdapter {
 public:
  // Not owned: the graph adapter owns its child adapters.
  QLGraphAdapter* graphAdapter() const { return graphAdapter_; }
  void setGraphAdapter(QLGraphAdapter* graphAdapter) { graphAdapter_ = graphAdapter; }

  // Phase 1 of reading: the empty object for a notation map of `cls`. `existing` tells the graph
  // adapter that the object was not made by this read (a cached object being refreshed), so a
  // failed read gives it back the properties it had and never unlinks it.
  struct InitialObject {
    QLObjectPtr object;
    bool existing = false;
  };
  virtual InitialObject initialClassObjectForNotationObject(const json::Value& notation,
                                                            const QLRuntimeClass& cls) {
    (void)notation;
    return {cls.createInstance(), false};
  }

  virtual std::expected<void, Error> notationObjectForClassObject(const QLObject& object,
                                                                  const QLRuntimeClass& cls,
                                                                  json::Value& map) = 0;
  virtual std::expected<void, Error> completeInitialClassObject(QLObject& object,
                                                                const json::Value& notation,
                                                                const QLRuntimeClass& cls) = 0;

  // Node adapters are reached through the graph adapter's walk; these forward to it.
  std::expected<QLAny, Error> objectForNotation(const json::Value& notation,
                                                const QLTypeDescriptor* type) override;
  std::expected<json::Value, Error> notationForObject(const QLAny& object,
                                                      const QLTypeDescriptor* type) override;

 private:
  QLGraphAdapter* graphAdapter_ = nullptr;
};

// An adapter that reads a class's notation into an object of a stand-in class: the mutable class
// for an immutable collection name, for example. The graph adapter creates the wrapper class's
// object when it reads an object of `cls`; the wrapper must be `cls` or a subclass of it so that
// the object still fits a property declared with `cls`.
class QLPClassSubstitutingTypeAdapter {
 public:
  virtual ~QLPClassSubstitutingTypeAdapter() = default;
  virtual const QLRuntimeClass& wrapperClassForClass(const QLRuntimeClass& cls) const = 0;
};

}  // namespace zanthe
