/*
 * Keeps the identity tables of one walk: object to identifier, objects already written, and
 * identifier to created object. Writing uses the first two, reading fills the first and third, and
 * all are emptied at both ends of a walk.
 */
#include "legacy/infrastructure/notation/QLPReferencingDelegate.hpp"

namespace zanthe {

std::string QLGraphReferenceEncoder::referenceForObject(const QLObject& object) {
  auto [it, added] = identifiers_.try_emplace(&object);
  if (added) it->second = std::to_string(++next_);
  return it->second;
}

QLObjectPtr QLGraphReferenceEncoder::objectForReference(const QLRuntimeClass* cls,
                                                        std::string_view identifier) {
  auto it = created_.find(identifier);
  if (it != created_.end()) return it->second;
  // Objects of this walk win over cached ones, and a bare identifier without a class never reaches
  // the cache.
  if (cache_ != nullptr && cls != nullptr) return cache_->objectForClass(*cls, identifier);
  return nullptr;
}

bool QLGraphReferenceEncoder::shouldWriteObjectAsReference(const QLObject& object) {
  auto [it, added] = defined_.try_emplace(&object, true);
  return !added;
}

bool QLGraphReferenceEncoder::didCreateObject(QLObjectPtr object, const std::string& identifier) {
  if (!created_.emplace(identifier, object).second) return false;
  // An object that already has an identifier keeps its first one.
  identifiers_.try_emplace(object.get(), identifier);
  return true;
}

void QLGraphReferenceEncoder::willBeginGraphAdaptation() {
  didFinishGraphAdaptation();
}

void QLGraphReferenceEncoder::didFinishGraphAdaptation() {
  // The tables are keyed by address, which a later object may reuse, so stale entries would make
  // it look already written.
  identifiers_.clear();
  defined_.clear();
  created_.clear();
  next_ = 0;
  // A failed walk skips the didFinish calls of the objects it was in.
  recursionDepth_ = 0;
}

}  // namespace zanthe
