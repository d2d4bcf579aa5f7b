// The two class maps embedded in the framework: the Foundation map (collection and value
// classes) and the application-model map (the older layer's model classes), in the format that
// QLPlatformClassMapper reads. Each is kept as UTF-8 JSON text preceded by its length, a 32-bit
// little-endian byte count.
//
//   mapper.registerPlatformClassMappingsFromJSON(QLApplicationModelClassMapText());
//
// The peer names are built from two package prefixes that the peer uses as well.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zanthe {

// Prefix of the peer's notation library classes (index paths, index-path collections, ranges).
inline constexpr std::string_view kQLPeerLibraryPackagePrefix = "com.qlzanthe.korvane";
// Prefix of the peer's application-model classes.
inline constexpr std::string_view kQLPeerApplicationPackagePrefix = "com.qlzanthe.sdk";

// The stored forms: length prefix and text.
std::span<const std::uint8_t> QLFoundationClassMapStorage();
std::span<const std::uint8_t> QLApplicationModelClassMapStorage();

// Each text as a new byte buffer of exactly its stored length.
std::vector<std::uint8_t> QLFoundationClassMap();
std::vector<std::uint8_t> QLApplicationModelClassMap();

std::string_view QLFoundationClassMapText();
std::string_view QLApplicationModelClassMapText();

}  // namespace zanthe
