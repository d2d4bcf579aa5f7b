// UrlOpener: opens a URL for the framework; the host decides which URLs it opens and how.
//
//   if (opener->canOpenURL(url)) opener->openURL(url);
//
// Implementations are thread-safe.
#pragma once

#include "platform/Url.hpp"

namespace zanthe {

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual bool canOpenURL(const Url& url) const = 0;
  virtual void openURL(const Url& url) = 0;
};

}  // namespace zanthe
