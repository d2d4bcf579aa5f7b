// Class and reference-text helpers of the older layer, built on the notation's references and its
// class ancestry.
//
//   QLStringContainsSeparatorChar("QLRuleSet:42");                       // true
//   const QLRuntimeClass* best = QLClosestAncestorOfClass(candidates, cls);
//
// Pure functions.
#pragma once

#include <span>
#include <string_view>

#include "legacy/infrastructure/notation/QLReference.hpp"
#include "legacy/infrastructure/notation/QLRuntimeClass.hpp"

namespace zanthe {

// True when `text` holds the reference separator ':' anywhere.
inline bool QLStringContainsSeparatorChar(std::string_view text) {
  return QLContainsReferenceSeparator(text);
}

// The candidate nearest up the superclass chain of `cls`: `cls` itself when it is a candidate
// (wherever it stands), else the one fewest steps up, the first met on equal steps. Candidates
// outside the chain, and null ones, are skipped; null when none is in the chain.
const QLRuntimeClass* QLClosestAncestorOfClass(std::span<const QLRuntimeClass* const> candidates,
                                               const QLRuntimeClass* cls);

}  // namespace zanthe
