// PageFetcher: the product API call behind the paginator: posts a page request to a page URL and
// answers with the decoded page.
//
//   api->fetchPage(request, ZantheSDKConstants::defaultPageUrl())
//       .whenSettled([](const auto& result) { ... }, queue);
//
// Implemented by the product API client; tests use a fake that settles when told.
#pragma once

#include "platform/Promise.hpp"
#include "platform/Url.hpp"
#include "zones/Page.hpp"
#include "zones/pagination/PageRequest.hpp"

namespace zanthe {

class PageFetcher {
 public:
  virtual ~PageFetcher() = default;

  // Never throws: encoding, transport, HTTP and decoding failures reject the promise. Called
  // from any thread.
  virtual Promise<Page> fetchPage(const PageRequest& request, const Url& pageUrl) = 0;
};

}  // namespace zanthe
