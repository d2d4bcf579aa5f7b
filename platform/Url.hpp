// Url: a parsed URL reference (RFC 3986) that keeps its text form and builds new URLs safely.
//
//   Url config = Url::parse("https://config.example.com/v1").value();
//   config.appendingPathSegment(apiKey + ".json").toString();  // ".../v1/<key>.json"
//
// `parse` accepts absolute URLs and relative references made only of characters a URL may hold
// (letters, digits, "-._~", the delimiters ":/?#[]@!$&'()*+,;=" and "%" with two hexadecimal
// digits); anything else, the empty text included, gives nothing. Components are kept as written
// (still percent-encoded), so `toString()` gives back the parsed text.
// `appendingPathSegment` and the query builders percent-encode what they are given, so outside
// text can never add path segments, a query or a fragment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zanthe {

struct UrlQueryItem {
  std::string name;
  std::optional<std::string> value;  // "a" has no value, "a=" an empty one
  bool operator==(const UrlQueryItem&) const = default;
};

class Url {
 public:
  static std::optional<Url> parse(std::string_view text);

  // Empty for a relative reference.
  const std::string& scheme() const { return scheme_; }
  bool hasAuthority() const { return hasAuthority_; }
  // As written; an IPv6 literal keeps its brackets.
  const std::string& host() const { return host_; }
  std::optional<std::uint16_t> port() const { return port_; }
  const std::string& path() const { return path_; }
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }

  std::string toString() const;

  // This URL with `segment` appended as one path segment, percent-encoded (every character but
  // letters, digits and "-._~"; "." and ".." are encoded as well, so they cannot climb).
  Url appendingPathSegment(std::string_view segment) const;

  // The query's items, percent-decoded ("+" is kept as it is). Empty without a query.
  std::vector<UrlQueryItem> queryItems() const;
  // This URL with its query replaced by `items`, each name and value percent-encoded.
  Url withQueryItems(const std::vector<UrlQueryItem>& items) const;
  Url appendingQueryItem(std::string_view name, std::optional<std::string_view> value) const;

  // "localhost", an address in 127.0.0.0/8, or "[::1]".
  bool isLoopbackHost() const;

  bool operator==(const Url& other) const { return toString() == other.toString(); }

  // Percent-encodes every byte but letters, digits and "-._~".
  static std::string percentEncode(std::string_view text);
  // Decodes "%XX" sequences; nothing when one is malformed.
  static std::optional<std::string> percentDecode(std::string_view text);

 private:
  std::string scheme_;
  bool hasAuthority_ = false;
  std::string userInfo_;
  bool hasUserInfo_ = false;
  std::string host_;
  std::string portText_;
  bool hasPort_ = false;
  std::optional<std::uint16_t> port_;
  std::string path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

}  // namespace zanthe

template <>
struct std::hash<zanthe::Url> {
  std::size_t operator()(const zanthe::Url& url) const noexcept {
    return std::hash<std::string>()(url.toString());
  }
};
