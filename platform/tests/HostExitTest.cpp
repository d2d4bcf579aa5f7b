#include "platform/HostExit.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace zanthe {
namespace {

// Stands for a library's static state: its destructor must not run while other threads might
// still use it.
struct StaticState {
  ~StaticState() {
    constexpr char kText[] = " [static destructor ran]";
    [[maybe_unused]] const auto written = ::write(2, kText, sizeof kText - 1);
  }
};

TEST(HostExitTest, EndsWithTheStatusAfterFlushingOutputAndWithoutStaticDestructors) {
  EXPECT_EXIT(
      {
        static StaticState state;
        // Fully buffered, so the text below stays in the buffer unless the exit flushes it.
        static char buffer[256];
        std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);
        std::fputs("written ", stderr);
        std::clog << "before exit";  // not unit-buffered, unlike std::cerr
        exitHostProcess(3);
      },
      ::testing::ExitedWithCode(3), "^written before exit$");
}

}  // namespace
}  // namespace zanthe
