// HostUrlOpener: the Linux UrlOpener. It hands a URL to the function the host supplies, and only
// for the schemes the host names; the framework itself never starts a shell or helper program.
//
//   HostUrlOpener opener({"https"}, [](const Url& url) { browser.open(url); });
//
// Immutable after construction; `openURL` runs the host's function on the caller's thread.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "platform/UrlOpener.hpp"

namespace zanthe {

class HostUrlOpener final : public UrlOpener {
 public:
  using Open = std::function<void(const Url&)>;

  // `schemes` are compared without regard to case; no function opens nothing.
  HostUrlOpener(std::set<std::string> schemes, Open open);

  bool canOpenURL(const Url& url) const override;
  void openURL(const Url& url) override;

 private:
  std::set<std::string> schemes_;  // lower case
  Open open_;
};

}  // namespace zanthe
