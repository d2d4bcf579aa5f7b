/*
 * Flushes C++ streams before stdio, whose buffers they may write through, then quick-exits.
 */
#include "platform/HostExit.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace zanthe {

void exitHostProcess(int status) {
  std::cout.flush();
  std::clog.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::quick_exit(status);
}

}  // namespace zanthe
