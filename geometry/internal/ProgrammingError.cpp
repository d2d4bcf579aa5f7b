/*
 * Prints by explicit length, since a string_view need not end in a null, and flushes because
 * abort() need not.
 */
#include "geometry/internal/ProgrammingError.hpp"

#include <cstdio>
#include <cstdlib>

namespace zanthe::internal {

void stopOnProgrammingError(std::string_view message) {
  std::fprintf(stderr, "Fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace zanthe::internal
