// Stops the process for a call that no data can cause, only a caller's mistake (asking a shape
// other than a circle whether it is enclosed, encoding a box as a fence geometry). The message
// names the operation and both operands; it goes to standard error before the abort.
#pragma once

#include <string_view>

namespace zanthe::internal {

[[noreturn]] void stopOnProgrammingError(std::string_view message);

}  // namespace zanthe::internal
