#include "platform/Region.hpp"

namespace zanthe {

bool CircularRegion::contains(const LocationCoordinate2D& point) const {
  const Location here{.coordinate = point};
  const Location middle{.coordinate = center};
  return here.distanceFrom(middle) <= radius;
}

const std::string& identifierOf(const Region& region) {
  return std::visit([](const auto& r) -> const std::string& { return r.identifier; }, region);
}

std::string_view toString(RegionState state) {
  switch (state) {
    case RegionState::inside:
      return "inside";
    case RegionState::outside:
      return "outside";
    case RegionState::unknown:
      break;
  }
  return "unknown";
}

std::optional<RegionState> regionStateFromString(std::string_view text) {
  for (auto state : {RegionState::unknown, RegionState::inside, RegionState::outside}) {
    if (toString(state) == text) return state;
  }
  return std::nullopt;
}

}  // namespace zanthe
