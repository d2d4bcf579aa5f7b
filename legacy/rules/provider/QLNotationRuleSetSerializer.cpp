#include "legacy/rules/provider/QLNotationRuleSetSerializer.hpp"

#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/rules/QLRuleModelNotation.hpp"
#include "legacy/rules/provider/QLZantheAPIRuleSetProvider.hpp"

namespace zanthe {

QLNotationRuleSetSerializer::QLNotationRuleSetSerializer()
    : configuration_(
          std::make_unique<QLKorvaneStringConfiguration>(QLRuleModelNotation::typeRegistry())) {}

QLNotationRuleSetSerializer::~QLNotationRuleSetSerializer() = default;

std::expected<std::string, Error> QLNotationRuleSetSerializer::encode(
    const QLRuleSet& ruleSet) const {
  // The writer only reads the graph during the call; a non-owning pointer lends it the set.
  const QLObjectPtr root(std::shared_ptr<void>(), const_cast<QLRuleSet*>(&ruleSet));
  return configuration_->notationStringForObject(root);
}

std::expected<std::string, Error> QLNotationRuleSetSerializer::encodeResponse(
    const QLRulesResponse& response) const {
  const QLObjectPtr root(std::shared_ptr<void>(), const_cast<QLRulesResponse*>(&response));
  return configuration_->notationStringForObject(root);
}

std::expected<std::shared_ptr<QLRuleSet>, Error> QLNotationRuleSetSerializer::decode(
    const std::string& text) const {
  auto object = configuration_->objectForNotationString(text);
  if (!object) return std::unexpected(object.error());
  auto ruleSet = std::dynamic_pointer_cast<QLRuleSet>(objectOf(*object));
  if (!ruleSet) {
    return std::unexpected(Error{kErrorDomain, kNotARuleSet, "the stored text holds no rule set"});
  }
  return ruleSet;
}

}  // namespace zanthe
