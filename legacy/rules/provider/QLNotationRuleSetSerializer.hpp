// QLNotationRuleSetSerializer: stores a rule set as its object graph in the notation, with the
// rule model's classes registered, so what the rules persister writes is what the product API
// sends.
//
//   QLNotationRuleSetSerializer serializer;
//   QLRulesPersister persister(directory, serializer);
//
// Text that is not JSON, names an unknown class, or whose root is not a rule set is an error,
// never a partial set. Thread-safe: the configuration serialises its own graph walks.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "legacy/rules/provider/QLRulesPersister.hpp"

namespace zanthe {

class QLKorvaneStringConfiguration;
class QLRulesResponse;

class QLNotationRuleSetSerializer final : public QLPRuleSetSerializer {
 public:
  static constexpr const char* kErrorDomain = "QLNotationRuleSetSerializer";
  static constexpr int kNotARuleSet = 1;

  QLNotationRuleSetSerializer();
  ~QLNotationRuleSetSerializer() override;

  std::expected<std::string, Error> encode(const QLRuleSet& ruleSet) const override;
  std::expected<std::shared_ptr<QLRuleSet>, Error> decode(const std::string& text) const override;
  // A rules response as the product API sends it: the rule set with its device configuration.
  std::expected<std::string, Error> encodeResponse(const QLRulesResponse& response) const;

 private:
  const std::unique_ptr<QLKorvaneStringConfiguration> configuration_;
};

}  // namespace zanthe
