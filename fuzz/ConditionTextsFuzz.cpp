// The texts inside a zone page's conditions: the instants of a date range and the hours and
// minutes of a time window. Properties: a date that reads has a UTC text that reads back as the
// same instant; an hour-minute value that reads gives the same value from its decimal text.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.hpp"
#include "zones/conditions/TimeConditions.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zanthe;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto date = DateRangeCondition::parseDate(text)) {
    // "yyyy-MM-ddTHH:mm:ss.SSSZ" less its fraction: the parsed texts hold whole seconds.
    std::string utc = date->utcText();
    const auto dot = utc.rfind('.');
    if (dot != std::string::npos) utc = utc.substr(0, dot) + "Z";
    const auto again = DateRangeCondition::parseDate(utc);
    fuzz::check(again.has_value() && *again == *date, "a date's UTC text reads as the same date");
  }
  if (auto value = TimeActiveCondition::parseHourMinute(text)) {
    fuzz::check(TimeActiveCondition::parseHourMinute(std::to_string(*value)) == value,
                "an hour-minute value reads from its decimal text");
  }
  return 0;
}
