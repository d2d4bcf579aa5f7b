// PageRequestType: why a page of zones was asked for; its text is the request's "requestType" and
// the cause of the "rulesDownloadRequested" telemetry event.
//
//   toString(PageRequestType::sync);         // "sync"
//   fromString<PageRequestType>("paging");   // PageRequestType::paging
#pragma once

#include <optional>
#include <string_view>

namespace zanthe {

enum class PageRequestType {
  rdi,     // the rule download interval ran out
  paging,  // switched on, or the device left the page's effective area
  sync,    // a sync push named an area that touches the page's
};

constexpr std::string_view toString(PageRequestType type) {
  switch (type) {
    case PageRequestType::rdi:
      return "rdi";
    case PageRequestType::paging:
      return "paging";
    case PageRequestType::sync:
      return "sync";
  }
  return "rdi";
}

template <typename E>
std::optional<E> fromString(std::string_view text);

template <>
constexpr std::optional<PageRequestType> fromString<PageRequestType>(std::string_view text) {
  for (auto type : {PageRequestType::rdi, PageRequestType::paging, PageRequestType::sync}) {
    if (toString(type) == text) return type;
  }
  return std::nullopt;
}

}  // namespace zanthe
