// Page: the product API's answer to a page request: the zones of an area, that area, and the
// period after which the rules are downloaded again. A page decodes whole or not at all: one
// faulty zone, at any depth, fails the page with the decoder's error.
//
//   std::expected<Page, json::DecodingError> page = json::decode<Page>(body);
//   if (!page) log(page.error().description());
#pragma once

#include <string_view>
#include <vector>

#include "geometry/Geometry.hpp"
#include "platform/Date.hpp"
#include "platform/Json.hpp"
#include "zones/Zone.hpp"

namespace zanthe {

struct Page {
  static constexpr std::string_view kZonesKey = "zones";
  static constexpr std::string_view kPageInfoKey = "pageInfo";
  static constexpr std::string_view kGeometryKey = "geometry";
  static constexpr std::string_view kRuleDownloadIntervalKey = "ruleDownloadInterval";

  std::vector<Zone> zones;
  Geometry geometry;                // the area the page covers; the paginator expects a circle
  double ruleDownloadInterval = 0;  // seconds, as sent
  Date creationDate;                // when the page was decoded; not read from the JSON

  // creationDate is read from the system clock.
  static Page decode(const json::Decoder& decoder);
};

}  // namespace zanthe
