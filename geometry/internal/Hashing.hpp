// Feeds values into a running hash in order (boost-style combine); equal inputs hash equally.
#pragma once

#include <cstddef>
#include <functional>

namespace zanthe::internal {

template <class T>
void hashCombine(std::size_t& seed, const T& value) {
  seed ^= std::hash<T>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace zanthe::internal
