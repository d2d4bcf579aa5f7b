// callStackSymbols: the calling thread's stack as one text per frame, innermost first.
//
//   logger->log(LogLevel::error, "failed", std::nullopt, std::nullopt, std::nullopt,
//               callStackSymbols());
#pragma once

#include <string>
#include <vector>

namespace zanthe {

// Frames of this function itself are left out. Allocates: not for signal handlers.
std::vector<std::string> callStackSymbols();

}  // namespace zanthe
