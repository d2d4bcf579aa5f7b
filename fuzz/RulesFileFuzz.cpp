// The rules file as the rules persister loads it. Properties: any text gives a rule set or an
// error; a rule set saves again (unless too deep for the writer) and what is saved loads and saves
// to the same text; removing a set's invalid parts does not fail on what loaded.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.hpp"
#include "legacy/infrastructure/notation/QLNotationError.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/provider/QLNotationRuleSetSerializer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zanthe;
  static const QLNotationRuleSetSerializer serializer;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto ruleSet = serializer.decode(text);
  if (!ruleSet) return 0;
  auto saved = serializer.encode(**ruleSet);
  if (!saved) {
    fuzz::check(saved.error().code == int(QLNotationErrorCode::tooDeep),
                "a loaded rule set saves again or is too deep");
    return 0;
  }
  auto loaded = serializer.decode(*saved);
  fuzz::check(loaded.has_value(), "what is saved loads");
  auto resaved = serializer.encode(**loaded);
  fuzz::check(resaved.has_value() && *resaved == *saved, "what loads saves the same");
  (*loaded)->removeInvalidSetupTeardownActions();
  (*loaded)->removeInvalidRuleActions();
  (*loaded)->removeRulesWithInvalidFilters();
  return 0;
}
