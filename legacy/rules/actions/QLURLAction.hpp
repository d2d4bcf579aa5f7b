// QLURLAction: opens a URL: at once while the application is active or inactive, else through a
// local notification ("<display name> has opened a webpage") that keeps the URL, so the
// application hooks can open it when the user answers the notification.
//
//   auto offers = std::make_shared<QLURLAction>("a-4");
//   offers->setUrlText("https://example.org/offers");
//   auto rule = QLRule::ruleWithFilter(fenceFilter, QLArray::Items{checkIn, offers});
//
// The evaluator fires it on a crossing of its rule, with the services of its action environment;
// `fire` does the same with services given directly (the open and the notice happen on their main
// queue). The URL is kept as the text the rule set gave: an action whose text is no URL is not
// valid, so the rule-set cleaning takes it out, and one fired anyway opens nothing and logs why.
//
// Part of a rule set: changed only before the set is shared, then read-only on any thread.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "legacy/rules/QLAction.hpp"
#include "legacy/rules/actions/QLActionServices.hpp"

namespace zanthe {

class QLURLAction final : public QLClass<QLURLAction, QLAction>,
                          public QLPValidatable,
                          public QLPDeepComparison {
 public:
  static constexpr std::string_view kClassName = "QLURLAction";
  static constexpr std::array<std::string_view, 1> kProperties{"url"};
  using Rules = std::vector<std::shared_ptr<QLRule>>;

  QLURLAction() = default;
  explicit QLURLAction(std::optional<std::string> id) : QLClass(std::move(id)) {}

  // The URL as the rule set gave it; absent when it gave none.
  const std::optional<std::string>& urlText() const { return urlText_; }
  void setUrlText(std::optional<std::string> text) { urlText_ = std::move(text); }
  void setUrl(const Url& url) { urlText_ = url.toString(); }
  // The text read as a URL; none when it is absent or is no URL.
  std::optional<Url> url() const;

  // True when the text reads as a URL.
  bool valid() const override { return url().has_value(); }

  void firedByRuleEvaluator(QLRuleEvaluator& evaluator, const Rules& rules) override;
  void fire(const QLActionServices& services) const;

  // The same identifier and URL text.
  bool isDeepEqual(const QLObject& other) const override;
  // The same class and identifier.
  bool isEqual(const QLObject& other) const override;

 private:
  std::optional<std::string> urlText_;
};

}  // namespace zanthe
