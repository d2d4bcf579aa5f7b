// endedProcess: the pid of a process that has ended and been reaped, for tests of what a store
// does with files that an earlier process left behind.
//
//   const std::string ended = std::to_string(endedProcess());
#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace zanthe {

inline long endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

}  // namespace zanthe
