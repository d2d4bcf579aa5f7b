#include "platform/Url.hpp"

#include <charconv>

namespace zanthe {
namespace {

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
  return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isDelimiter(char c) {
  constexpr std::string_view kDelimiters = ":/?#[]@!$&'()*+,;=";
  return kDelimiters.find(c) != std::string_view::npos;
}

// Every character is allowed in a URL and every "%" starts a valid escape.
bool wellFormed(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      i += 2;
    } else if (!isUnreserved(c) && !isDelimiter(c)) {
      return false;
    }
  }
  return true;
}

bool validScheme(std::string_view s) {
  if (s.empty() || !isAlpha(s[0])) return false;
  for (char c : s) {
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
  if (text.empty() || !wellFormed(text)) return std::nullopt;
  Url url;
  std::string_view rest = text;

  if (auto colon = rest.find(':'); colon != std::string_view::npos) {
    const auto firstDelimiter = rest.find_first_of("/?#");
    if (colon < firstDelimiter && validScheme(rest.substr(0, colon))) {
      url.scheme_ = std::string(rest.substr(0, colon));
      rest.remove_prefix(colon + 1);
    }
  }

  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment_ = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (auto question = rest.find('?'); question != std::string_view::npos) {
    url.query_ = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }

  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    url.hasAuthority_ = true;
    const auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
      url.hasUserInfo_ = true;
      url.userInfo_ = std::string(authority.substr(0, at));
      authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view portText;
    bool hasPort = false;
    if (authority.starts_with('[')) {
      const auto close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      host = authority.substr(0, close + 1);
      std::string_view after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after[0] != ':') return std::nullopt;
        hasPort = true;
        portText = after.substr(1);
      }
    } else if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      hasPort = true;
      portText = authority.substr(colon + 1);
    }
    if (!host.starts_with('[') && host.find_first_of("[]:") != std::string_view::npos) {
      return std::nullopt;
    }
    url.host_ = std::string(host);
    url.hasPort_ = hasPort;
    url.portText_ = std::string(portText);
    if (!portText.empty()) {
      unsigned value = 0;
      auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
      if (ec != std::errc() || end != portText.data() + portText.size() || value > 65535) {
        return std::nullopt;
      }
      url.port_ = static_cast<std::uint16_t>(value);
    }
  }
  if (rest.find_first_of("[]") != std::string_view::npos) return std::nullopt;
  url.path_ = std::string(rest);
  return url;
}

std::string Url::toString() const {
  std::string out;
  if (!scheme_.empty()) out += scheme_ + ":";
  if (hasAuthority_) {
    out += "//";
    if (hasUserInfo_) out += userInfo_ + "@";
    out += host_;
    if (hasPort_) out += ":" + portText_;
  }
  out += path_;
  if (query_) out += "?" + *query_;
  if (fragment_) out += "#" + *fragment_;
  return out;
}

std::string Url::percentEncode(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (isUnreserved(c)) {
      out += c;
    } else {
      const auto b = static_cast<unsigned char>(c);
      out += '%';
      out += kDigits[b >> 4];
      out += kDigits[b & 0xF];
    }
  }
  return out;
}

std::optional<std::string> Url::percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
    out += static_cast<char>(hexValue(text[i + 1]) << 4 | hexValue(text[i + 2]));
    i += 2;
  }
  return out;
}

Url Url::appendingPathSegment(std::string_view segment) const {
  std::string encoded = percentEncode(segment);
  if (segment == "." || segment == "..") {
    encoded.clear();
    for (std::size_t i = 0; i < segment.size(); ++i) encoded += "%2E";
  }
  Url url = *this;
  if (url.path_.empty() ? hasAuthority_ : url.path_.back() != '/') url.path_ += '/';
  url.path_ += encoded;
  return url;
}

std::vector<UrlQueryItem> Url::queryItems() const {
  std::vector<UrlQueryItem> items;
  if (!query_ || query_->empty()) return items;
  std::string_view rest = *query_;
  while (true) {
    const auto amp = rest.find('&');
    std::string_view part = rest.substr(0, amp);
    UrlQueryItem item;
    const auto eq = part.find('=');
    item.name = percentDecode(part.substr(0, eq)).value_or(std::string(part.substr(0, eq)));
    if (eq != std::string_view::npos) {
      auto raw = part.substr(eq + 1);
      item.value = percentDecode(raw).value_or(std::string(raw));
    }
    items.push_back(std::move(item));
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return items;
}

Url Url::withQueryItems(const std::vector<UrlQueryItem>& items) const {
  Url url = *this;
  std::string query;
  for (const auto& item : items) {
    if (!query.empty()) query += '&';
    query += percentEncode(item.name);
    if (item.value) {
      // Appended piecewise: `"=" + temporary` trips a false -Wrestrict in GCC 12 at -O3.
      query += '=';
      query += percentEncode(*item.value);
    }
  }
  url.query_ = items.empty() ? std::nullopt : std::optional<std::string>(std::move(query));
  return url;
}

Url Url::appendingQueryItem(std::string_view name, std::optional<std::string_view> value) const {
  auto items = queryItems();
  items.push_back(UrlQueryItem{
      std::string(name), value ? std::optional<std::string>(std::string(*value)) : std::nullopt});
  return withQueryItems(items);
}

bool Url::isLoopbackHost() const {
  std::string host;
  for (char c : host_) host += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (host == "localhost" || host == "[::1]") return true;
  // Dotted IPv4 in 127.0.0.0/8: four decimal parts, each at most 255.
  if (!host.starts_with("127.")) return false;
  int parts = 0;
  std::size_t start = 0;
  while (start <= host.size()) {
    auto dot = host.find('.', start);
    if (dot == std::string::npos) dot = host.size();
    std::string_view part = std::string_view(host).substr(start, dot - start);
    unsigned value = 0;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || ec != std::errc() || end != part.data() + part.size() || value > 255) {
      return false;
    }
    ++parts;
    start = dot + 1;
  }
  return parts == 4;
}

}  // namespace zanthe
