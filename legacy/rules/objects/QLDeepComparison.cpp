#include "legacy/rules/objects/QLDeepComparison.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/logging/QLLogMsg.hpp"

namespace zanthe {

namespace {

struct Registry {
  std::recursive_mutex mutex;
  std::unique_ptr<std::vector<QLComparison>> ongoing;  // guarded by mutex; absent when empty
};

Registry& registry() {
  static Registry* const instance = new Registry();  // never destroyed: compared from anywhere
  return *instance;
}

enum class Collection { array, set, dictionary };

bool compareMembers(Collection kind, const QLObject& first, const QLObject& second) {
  switch (kind) {
    case Collection::array: {
      const auto& a = static_cast<const QLArray&>(first).items();
      const auto& b = static_cast<const QLArray&>(second).items();
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!QLDeepComparison(a[i].get(), b[i].get())) return false;
      }
      return true;
    }
    case Collection::set: {
      const auto& a = static_cast<const QLSet&>(first).members();
      const auto& b = static_cast<const QLSet&>(second).members();
      // A partner, once matched, is used up: {x, x'} must not equal {x, y}.
      std::vector<bool> used(b.size(), false);
      for (const QLObjectPtr& x : a) {
        bool matched = false;
        for (std::size_t j = 0; j < b.size() && !matched; ++j) {
          if (!used[j] && QLDeepComparison(x.get(), b[j].get())) matched = used[j] = true;
        }
        if (!matched) return false;
      }
      return true;
    }
    case Collection::dictionary:
      break;
  }
  const auto& second_ = static_cast<const QLDictionary&>(second);
  for (const auto& [key, value] : static_cast<const QLDictionary&>(first).entries()) {
    if (!QLDeepComparison(value.get(), second_.objectForKey(key))) return false;
  }
  return true;
}

std::size_t countOf(Collection kind, const QLObject& object) {
  switch (kind) {
    case Collection::array:
      return static_cast<const QLArray&>(object).count();
    case Collection::set:
      return static_cast<const QLSet&>(object).count();
    case Collection::dictionary:
      break;
  }
  return static_cast<const QLDictionary&>(object).count();
}

template <class T>
bool isA(const QLObject* object) {
  return dynamic_cast<const T*>(object) != nullptr;
}

bool compareCollections(Collection kind, const QLObject* first, const QLObject* second) {
  if (first == second) return true;
  if (first == nullptr || second == nullptr) return false;
  // Callers reach here with matching kinds from QLDeepComparison; direct callers may not.
  const bool kindsMatch = kind == Collection::array ? isA<QLArray>(first) && isA<QLArray>(second)
                          : kind == Collection::set
                              ? isA<QLSet>(first) && isA<QLSet>(second)
                              : isA<QLDictionary>(first) && isA<QLDictionary>(second);
  if (!kindsMatch) return false;
  if (countOf(kind, *first) != countOf(kind, *second)) return false;

  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (!r.ongoing) r.ongoing = std::make_unique<std::vector<QLComparison>>();
  const QLComparison record{first, second};
  if (ComparisonIsOngoing(record)) return true;
  r.ongoing->push_back(record);
  const bool equal = compareMembers(kind, *first, *second);
  r.ongoing->pop_back();  // nested comparisons have removed theirs: this one is last
  if (r.ongoing->empty()) r.ongoing.reset();
  return equal;
}

}  // namespace

bool ComparisonIsOngoing(const QLComparison& comparison) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (!r.ongoing) return false;
  for (const QLComparison& c : *r.ongoing) {
    if (c.isEqualToComparison(comparison)) return true;
  }
  return false;
}

bool QLOngoingComparisonsExist() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.ongoing != nullptr;
}

bool QLArraysEqualObjects(const QLObject* first, const QLObject* second) {
  const auto absentIfNull = [](const QLObject* o) { return isA<QLNull>(o) ? nullptr : o; };
  return compareCollections(Collection::array, absentIfNull(first), absentIfNull(second));
}

bool QLSetsEqualObjects(const QLObject* first, const QLObject* second) {
  return compareCollections(Collection::set, first, second);
}

bool QLDictionariesEqualObjects(const QLObject* first, const QLObject* second) {
  return compareCollections(Collection::dictionary, first, second);
}

bool QLDeepComparison(const QLObject* first, const QLObject* second) {
  if (first == nullptr || second == nullptr || !second->classAccepts(*first)) return false;
  if (isA<QLSet>(first)) return QLSetsEqualObjects(first, second);
  if (isA<QLArray>(first)) return QLArraysEqualObjects(first, second);
  if (isA<QLDictionary>(first)) return QLDictionariesEqualObjects(first, second);
  if (const auto* n = dynamic_cast<const QLNumber*>(first)) {
    return n->isEqualToNumber(static_cast<const QLNumber&>(*second));
  }
  if (const auto* s = dynamic_cast<const QLString*>(first)) {
    return s->isEqualToString(static_cast<const QLString&>(*second));
  }
  if (const auto* d = dynamic_cast<const QLDate*>(first)) {
    return d->isEqualToDateWithSecondAccuracy(static_cast<const QLDate&>(*second));
  }
  if (const auto* deep = dynamic_cast<const QLPDeepComparison*>(first)) {
    return deep->isDeepEqual(*second);
  }
  if (const auto log = QLLogMsg::sharedLogMsg()) {
    log->output(1, "QLDeepComparison", __LINE__,
                std::string(kQLUnknownComparisonTypeMessage) + std::string(first->className()));
  }
  return first->isEqual(*second);
}

}  // namespace zanthe
