/*
 * Lower-cases schemes both when storing and when looking them up, so "HTTPS" matches "https";
 * openURL silently drops a URL that canOpenURL refuses.
 */
#include "platform/HostUrlOpener.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace zanthe {

namespace {
std::string lower(std::string text) {
  // tolower is undefined for negative char values, hence the unsigned char parameter.
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}
}  // namespace

HostUrlOpener::HostUrlOpener(std::set<std::string> schemes, Open open) : open_(std::move(open)) {
  for (const auto& scheme : schemes) schemes_.insert(lower(scheme));
}

bool HostUrlOpener::canOpenURL(const Url& url) const {
  return open_ && schemes_.contains(lower(url.scheme()));
}

void HostUrlOpener::openURL(const Url& url) {
  if (canOpenURL(url)) open_(url);
}

}  // namespace zanthe
