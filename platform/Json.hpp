// Strict JSON coding: parsing, decoding to typed values with errors that name their kind and
// coding path, and encoding that keeps key order. See platform/json/Decoder.hpp for the decoding
// rules and platform/json/Encoder.hpp for encoding.
//
//   std::expected<Page, json::DecodingError> page = json::decode<Page>(body);
//   std::string text = json::encodeText(json::encode(page.value()));
//
// Parsing accepts standard JSON only (no comments, no trailing commas, one top-level value of any
// kind). Malformed text, and nesting of arrays and objects deeper than kMaxNestingDepth, fail as
// `dataCorrupted` with an empty coding path.
#pragma once

#include <expected>
#include <string_view>

#include "platform/json/Decoder.hpp"
#include "platform/json/DecodingError.hpp"
#include "platform/json/Encoder.hpp"

namespace zanthe::json {

inline constexpr std::size_t kMaxNestingDepth = 512;

std::expected<Value, DecodingError> parse(std::string_view text);

template <class T>
std::expected<T, DecodingError> decodeValue(const Value& value) {
  try {
    return Decoding<T>::decode(Decoder(value));
  } catch (const DecodingException& e) {
    return std::unexpected(e.error());
  }
}

template <class T>
std::expected<T, DecodingError> decode(std::string_view text) {
  auto value = parse(text);
  if (!value) return std::unexpected(std::move(value.error()));
  return decodeValue<T>(*value);
}

}  // namespace zanthe::json
