/*
 * Converts between object references and their text form, and measures how far a class lies below
 * one of its bases.
 */
#include "legacy/infrastructure/notation/QLReference.hpp"

#include "legacy/infrastructure/notation/QLTypeRegistry.hpp"

namespace zanthe {

std::string QLEncodeReference(const QLRuntimeClass* cls, std::string_view identifier) {
  if (cls == nullptr) return std::string(identifier);
  std::string text = cls->name();
  text += kQLReferenceSeparator;
  text += identifier;
  return text;
}

void QLDecodeReference(std::string_view reference, const QLTypeRegistry& registry,
                       const QLRuntimeClass*& cls, std::string& identifier) {
  // Only the first separator splits: "QLRuleSet:a:b" gives the class QLRuleSet and the identifier
  // "a:b".
  auto position = reference.find(kQLReferenceSeparator);
  if (position == std::string_view::npos) {
    identifier = std::string(reference);
    return;
  }
  // An unknown class name sets cls to null, yet the identifier is still filled in, so the caller
  // has to check cls.
  cls = registry.classNamed(reference.substr(0, position));
  identifier = std::string(reference.substr(position + 1));
}

bool QLContainsReferenceSeparator(std::string_view text) {
  return text.find(kQLReferenceSeparator) != std::string_view::npos;
}

std::int64_t QLClassInheritanceStepCount(const QLRuntimeClass* ancestor,
                                         const QLRuntimeClass* cls) {
  if (ancestor == nullptr) return -1;
  std::int64_t count = 0;
  // A null cls skips the loop and ends in -1, like a chain that runs past the root.
  for (const QLRuntimeClass* c = cls; c != nullptr; c = c->superclass(), ++count) {
    if (c == ancestor) return count;
  }
  return -1;
}

}  // namespace zanthe
