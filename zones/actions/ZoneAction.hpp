// ZoneAction: what the backend attaches to a zone, a message (title and text) or a URL. The two
// kinds form a closed set held as a std::variant; actions are only decoded and carried with the
// zone, never interpreted or encoded here.
//
//   std::vector<ZoneAction> actions = ZoneActionCoding::decodeFromContainer(zone, "actions");
//   if (auto* m = std::get_if<MessageZoneAction>(&actions[0])) show(m->title, m->message);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Json.hpp"
#include "platform/Url.hpp"

namespace zanthe {

enum class ZoneActionType { message, url };

std::string_view toString(ZoneActionType type);
// Exact and case-sensitive: "Message" names no kind.
std::optional<ZoneActionType> zoneActionTypeFromString(std::string_view text);

struct MessageZoneAction {
  static constexpr std::string_view kTitleKey = "title";
  static constexpr std::string_view kMessageKey = "message";

  std::string title;
  std::string message;

  static constexpr ZoneActionType type() { return ZoneActionType::message; }
  // Reads "title" then "message"; any string, the empty one included.
  static MessageZoneAction decode(const json::Decoder& decoder);
};

struct UrlZoneAction {
  static constexpr std::string_view kUrlKey = "url";

  // An absolute URL or a relative reference, held as parsed; its scheme is not tested.
  Url url;

  static constexpr ZoneActionType type() { return ZoneActionType::url; }
  static UrlZoneAction decode(const json::Decoder& decoder);
};

using ZoneAction = std::variant<MessageZoneAction, UrlZoneAction>;

ZoneActionType actionType(const ZoneAction& action);

struct ZoneActionCoding {
  static constexpr std::string_view kTypeKey = "type";

  // Decodes the array under `key` whole, in array order: each element names its kind under "type"
  // and is then read by that kind's decoder. The first faulty element fails the whole list.
  static std::vector<ZoneAction> decodeFromContainer(const json::KeyedDecoder& container,
                                                     std::string_view key);
};

}  // namespace zanthe
