#include "legacy/rules/QLBeacon.hpp"

#include <cctype>

namespace zanthe {

bool QLBeacon::valid() const {
  if (uuid_.size() != 36) return false;
  for (std::size_t i = 0; i < uuid_.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? uuid_[i] != '-' : !std::isxdigit(static_cast<unsigned char>(uuid_[i]))) {
      return false;
    }
  }
  const auto inRange = [](std::int64_t v) { return v >= 0 && v <= 65535; };
  return inRange(major_) && inRange(minor_);
}

}  // namespace zanthe
