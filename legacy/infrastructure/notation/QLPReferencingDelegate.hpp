// QLPReferencingDelegate and QLGraphReferenceEncoder: who decides, during one walk, whether an
// object is written in full or as a reference "Class:ID", and what a reference read back names.
//
//   QLGraphReferenceEncoder encoder;          // walk-local identifiers "1", "2", ...
//   encoder.willBeginGraphAdaptation();
//   encoder.shouldWriteObjectAsReference(obj);  // false the first time, true after
//
// The encoder writes every object in full the first time the walk meets it and as a reference
// afterwards, which keeps shared objects shared and cuts cycles. A QLPManagedObjectCache behind
// it answers references that the notation itself does not define. The encoder also observes the
// walks of the graph adapter it serves (the graph adapter tells a referencing delegate that is a
// QLPGraphAdaptationObserver like any observer): `recursionDepth` is the number of objects being
// written or read at the moment, outermost first.
//
// Threads: used from within one walk at a time (the graph adapter serialises its walks).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "legacy/infrastructure/notation/QLPGraphAdaptationObserver.hpp"
#include "legacy/infrastructure/notation/QLRuntimeClass.hpp"

namespace zanthe {

// Objects that live outside any one notation (cached managed objects), found by class and
// identifier.
class QLPManagedObjectCache {
 public:
  virtual ~QLPManagedObjectCache() = default;
  virtual QLObjectPtr objectForClass(const QLRuntimeClass& cls, std::string_view identifier) = 0;
};

class QLPReferencingDelegate {
 public:
  virtual ~QLPReferencingDelegate() = default;
  // The identifier of `object` in the current walk, made on first use.
  virtual std::string referenceForObject(const QLObject& object) = 0;
  // Whether the current walk has given `object` an identifier (met it or created it).
  virtual bool hasReferenceForObject(const QLObject& object) const = 0;
  // The object that the walk created for `identifier` (or the cache knows for class and
  // identifier); null when there is none. `cls` may be null for a bare identifier.
  virtual QLObjectPtr objectForReference(const QLRuntimeClass* cls,
                                         std::string_view identifier) = 0;
  // Whether `object` was already written in full in the current walk; marks it written.
  virtual bool shouldWriteObjectAsReference(const QLObject& object) = 0;
  // Reading created `object` for `identifier`; returns false when the identifier is already
  // taken in this walk.
  virtual bool didCreateObject(QLObjectPtr object, const std::string& identifier) = 0;
  virtual void willBeginGraphAdaptation() = 0;
  virtual void didFinishGraphAdaptation() = 0;
};

class QLGraphReferenceEncoder : public QLPReferencingDelegate, public QLPGraphAdaptationObserver {
 public:
  explicit QLGraphReferenceEncoder(std::shared_ptr<QLPManagedObjectCache> cache = nullptr)
      : cache_(std::move(cache)) {}

  std::string referenceForObject(const QLObject& object) override;
  bool hasReferenceForObject(const QLObject& object) const override {
    return identifiers_.contains(&object);
  }
  QLObjectPtr objectForReference(const QLRuntimeClass* cls, std::string_view identifier) override;
  bool shouldWriteObjectAsReference(const QLObject& object) override;
  bool didCreateObject(QLObjectPtr object, const std::string& identifier) override;
  void willBeginGraphAdaptation() override;
  void didFinishGraphAdaptation() override;

  void willBeginAdaptingNotationObjectFromObject(const QLObject&, QLGraphAdapter&,
                                                 QLPTypeAdapter&) override {
    ++recursionDepth_;
  }
  void didFinishAdaptingNotationObject(const json::Value&, const QLObject&, QLGraphAdapter&,
                                       QLPTypeAdapter&) override {
    --recursionDepth_;
  }
  void willBeginAdaptingObjectFromNotationObject(const json::Value&, QLGraphAdapter&,
                                                 QLPTypeAdapter&) override {
    ++recursionDepth_;
  }
  void didFinishAdaptingObject(const QLObject&, const json::Value&, QLGraphAdapter&,
                               QLPTypeAdapter&) override {
    --recursionDepth_;
  }
  std::uint64_t recursionDepth() const { return recursionDepth_; }

 private:
  std::uint64_t recursionDepth_ = 0;
  std::shared_ptr<QLPManagedObjectCache> cache_;
  std::unordered_map<const QLObject*, std::string> identifiers_;
  std::unordered_map<const QLObject*, bool> defined_;
  std::map<std::string, QLObjectPtr, std::less<>> created_;
  std::uint64_t next_ = 0;
};

}  // namespace zanthe
