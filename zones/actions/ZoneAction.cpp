#include "zones/actions/ZoneAction.hpp"

#include "zones/internal/RawValueCoding.hpp"

namespace zanthe {

std::string_view toString(ZoneActionType type) {
  return type == ZoneActionType::message ? "message" : "url";
}

std::optional<ZoneActionType> zoneActionTypeFromString(std::string_view text) {
  if (text == "message") return ZoneActionType::message;
  if (text == "url") return ZoneActionType::url;
  return std::nullopt;
}

MessageZoneAction MessageZoneAction::decode(const json::Decoder& decoder) {
  auto container = decoder.keyed();
  MessageZoneAction action;
  action.title = container.decode<std::string>(kTitleKey);
  action.message = container.decode<std::string>(kMessageKey);
  return action;
}

UrlZoneAction UrlZoneAction::decode(const json::Decoder& decoder) {
  auto container = decoder.keyed();
  return UrlZoneAction{container.decode<Url>(kUrlKey)};
}

ZoneActionType actionType(const ZoneAction& action) {
  return std::visit([](const auto& a) { return a.type(); }, action);
}

std::vector<ZoneAction> ZoneActionCoding::decodeFromContainer(const json::KeyedDecoder& container,
                                                              std::string_view key) {
  auto elements = container.nestedUnkeyed(std::string(key));
  std::vector<ZoneAction> actions;
  while (!elements.isAtEnd()) {
    const json::Decoder element = elements.decoder();
    const auto type =
        decodeRawValue<ZoneActionType>(element.keyed(), kTypeKey, zoneActionTypeFromString);
    if (type == ZoneActionType::message) {
      actions.emplace_back(MessageZoneAction::decode(element));
    } else {
      actions.emplace_back(UrlZoneAction::decode(element));
    }
  }
  return actions;
}

}  // namespace zanthe
