// References: the short text "Class:ID" that names an object written once and pointed to
// elsewhere (or one that lives in a managed-object cache), and the class-distance measure by which
// class-bound type adapters rank a class.
//
//   std::string ref = QLEncodeReference(registry->classNamed("QLRuleSet"), "42");  //
//   "QLRuleSet:42" const QLRuntimeClass* cls = nullptr; std::string id; QLDecodeReference(ref,
//   *registry, cls, id);  // cls = QLRuleSet, id = "42"
//
// The class part is the native class name and is looked up only in the given registry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "legacy/infrastructure/notation/QLRuntimeClass.hpp"

namespace zanthe {

class QLTypeRegistry;

inline constexpr char kQLReferenceSeparator = ':';

// "<class name>:<identifier>", or the identifier alone when `cls` is null.
std::string QLEncodeReference(const QLRuntimeClass* cls, std::string_view identifier);

// Splits at the first separator: the text before it names the class (null when the registry has
// no class of that name), the text after it (possibly empty, possibly holding more separators) is
// the identifier. Without a separator `cls` is left as the caller set it and the whole text is the
// identifier.
void QLDecodeReference(std::string_view reference, const QLTypeRegistry& registry,
                       const QLRuntimeClass*& cls, std::string& identifier);

bool QLContainsReferenceSeparator(std::string_view text);

// Steps from `cls` up to `ancestor`: 0 for the class itself, 1 for a direct subclass, ...; -1 when
// `ancestor` is not a base of `cls` or either is null.
std::int64_t QLClassInheritanceStepCount(const QLRuntimeClass* ancestor, const QLRuntimeClass* cls);

}  // namespace zanthe
