#include "core/logging/CallStack.hpp"

#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace zanthe {

std::vector<std::string> callStackSymbols() {
  std::array<void*, 128> frames{};
  const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
  std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames.data(), count),
                                                       &std::free);
  std::vector<std::string> result;
  if (!symbols) return result;
  for (int i = 1; i < count; ++i) result.emplace_back(symbols.get()[i]);
  return result;
}

}  // namespace zanthe
