// expectReadableWhileExiting: checks that a process-wide accessor stays usable while the process
// runs its exit handlers, as it must when background threads keep reading it then.
//
//   expectReadableWhileExiting([] { (void)Scheduler::current(); });
//
// A death-test child starts a thread that calls `read` without pause, then calls std::exit(0);
// the child must exit with 0. A shared object destroyed by a static destructor shows up as a
// crash or, under AddressSanitizer, as a use after free.
#pragma once

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace zanthe {

inline void expectReadableWhileExiting(const std::function<void()>& read) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atomic<bool> started{false};
        std::thread([&started, read] {
          for (;;) {
            read();
            started = true;
          }
        }).detach();
        while (!started) std::this_thread::yield();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace zanthe
