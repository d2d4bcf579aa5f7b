#include "zones/Page.hpp"

#include "geometry/GeometryCoding.hpp"
#include "platform/Clock.hpp"

namespace zanthe {

Page Page::decode(const json::Decoder& decoder) {
  const auto container = decoder.keyed();
  auto elements = container.nestedUnkeyed(kZonesKey);
  std::vector<Zone> zones;
  zones.reserve(elements.count());
  while (!elements.isAtEnd()) zones.push_back(Zone::decode(elements.decoder()));
  const auto info = container.nestedKeyed(kPageInfoKey);
  const auto interval = info.decode<double>(kRuleDownloadIntervalKey);
  auto geometry = GeometryCoding::decodeFromContainer(info, kGeometryKey);
  return Page{std::move(zones), std::move(geometry), interval, Clock::system().now()};
}

}  // namespace zanthe
