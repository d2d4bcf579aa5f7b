/*
 * Checks what is written, logged and flushed when an uncaught exception or a fatal signal ends a
 * process, and which signal settings are left alone. Message formatting and the report run in the
 * test process itself. Whatever installs the handlers runs in a child made by `EXPECT_DEATH` or
 * `EXPECT_EXIT`, since it changes process-wide settings and mostly ends the process. The parent
 * sees only the child's exit status and standard error, so those tests match text or exit codes.
 */
#include "core/logging/CrashHandlers.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/logging/LogFactory.hpp"
#include "platform/Error.hpp"
#include "testing/CapturingEventBus.hpp"
#include "testing/CapturingLogListener.hpp"

namespace zanthe {
namespace {

using ::testing::IsEmpty;
using ::testing::Not;

// In the "threadsafe" style each death statement runs in a freshly started copy of the test
// binary, so handlers installed there reach neither the parent nor the next case.
class CrashHandlersTest : public ::testing::Test {
 protected:
  // The logging queue runs a thread; fork-and-exec death tests stay safe with threads around.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Not derived from `std::exception`, so there is only a type name to report and the expected
// message ends after the colon and space.
struct NoReason {};

TEST_F(CrashHandlersTest, ExceptionMessageIsNameThenReason) {
  // For an `ErrorException` the first field of its `Error` replaces the C++ type name, and the
  // code 1 does not appear in the message.
  struct Case {
    std::exception_ptr exception;
    const char* message;
  } cases[] = {
      {std::make_exception_ptr(std::invalid_argument("bad")), "std::invalid_argument: bad"},
      {std::make_exception_ptr(ErrorException(Error{"NSInvalidArgumentException", 1, "bad"})),
       "NSInvalidArgumentException: bad"},
      {std::make_exception_ptr(NoReason{}), "zanthe::(anonymous namespace)::NoReason: "},
      {std::make_exception_ptr(42), "int: "},
  };
  for (const auto& c : cases) EXPECT_EQ(CrashHandlers::exceptionMessage(c.exception), c.message);
}

TEST_F(CrashHandlersTest, UncaughtExceptionReportQueuesOneCriticalEventAndFlushesOnce) {
  ScopedEventBus bus;
  LogCapture capture;
  testing::internal::CaptureStderr();
  // Called directly and not through a terminate handler: the report returns, so its effects can be
  // checked in this process.
  CrashHandlers::reportUncaughtException(
      std::make_exception_ptr(ErrorException(Error{"NSInvalidArgumentException", 1, "bad"})));
  const std::string stderrText = testing::internal::GetCapturedStderr();

  const auto events = capture.events(CrashHandlers::kExceptionScope);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, LogLevel::critical);
  EXPECT_EQ(events[0].message, "NSInvalidArgumentException: bad");
  // The exception is carried in the message text alone; the event's error field stays empty.
  EXPECT_EQ(events[0].error, std::nullopt);
  ASSERT_TRUE(events[0].stacktrace.has_value());
  EXPECT_THAT(*events[0].stacktrace, Not(IsEmpty()));
  EXPECT_EQ(bus->flushCount(), 1);
  // The event reached the bus before the flush asked it to send everything.
  EXPECT_EQ(bus->events().size(), 1u);
  EXPECT_THAT(stderrText,
              ::testing::HasSubstr("UncaughtExceptionHandler: NSInvalidArgumentException: bad"));
}

// A bus that says on standard error when it is flushed, so a dying child can show it.
class AnnouncingBus final : public EventBus {
 public:
  // Writes straight to the descriptor, so no text is left in a stdio buffer when the child dies.
  // The `!` before the call makes the cast to void count as using the result.
  void event(Event event) override {
    const std::string line = "bus event " + event.eventType() + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
  }
  void flushAll() override { (void)!::write(STDERR_FILENO, "bus flushed\n", 12); }
};

TEST_F(CrashHandlersTest, UncaughtExceptionLogsFlushesAndEnds) {
  // An exception that leaves a thread's function calls `std::terminate`. Thrown directly in the
  // death statement, it would be caught by gtest and never get that far. The pattern lets other
  // lines stand between its three texts but fixes their order.
  EXPECT_DEATH(
      {
        EventBus::setShared(std::make_shared<AnnouncingBus>());
        LogFactory::installGlobalErrorHandlers();
        std::thread([] { throw std::runtime_error("bad"); }).join();
      },
      "UncaughtExceptionHandler: std::runtime_error: bad(.|\n)*bus event log(.|\n)*bus flushed");
}

TEST_F(CrashHandlersTest, FatalSignalWritesItsLineAndEnds) {
  for (int signalNumber : CrashHandlers::kFatalSignals) {
    SCOPED_TRACE(signalNumber);
    const std::string line = std::string("SignalHandler: Signal: ") + std::to_string(signalNumber) +
                             "\nSignal received in SignalHandler";
    // One child per signal, as each raise ends its process. For signal 11 the text is
    // "SignalHandler: Signal: 11", then "Signal received in SignalHandler" on the next line.
    EXPECT_DEATH(
        {
          LogFactory::installGlobalErrorHandlers();
          std::raise(signalNumber);
        },
        line);
  }
}

TEST_F(CrashHandlersTest, RealFaultIsReported) {
  EXPECT_DEATH(
      {
        LogFactory::installGlobalErrorHandlers();
        // A page that may not be touched: a real fault, not one a sanitizer reports first.
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
      },
      "Signal: (11|7)");
}

// Returns instead of exiting, so whoever chains to it must still end the process.
void hostSegvHandler(int) {
  (void)!::write(STDERR_FILENO, "host handler ran\n", 17);
}

TEST_F(CrashHandlersTest, PreviousHandlerIsChainedAndReinstallingDoesNotLoop) {
  // If the second install took the first one's handler for the previous one, that handler would
  // chain to itself. The closing `$` rejects any output after the host's line.
  EXPECT_DEATH(
      {
        std::signal(SIGSEGV, hostSegvHandler);
        LogFactory::installGlobalErrorHandlers();
        LogFactory::installGlobalErrorHandlers();
        std::raise(SIGSEGV);
      },
      "Signal: 11\nSignal received in SignalHandler\nhost handler ran\n$");
}

// A previous disposition that is no function (ignored or default, with or without SA_SIGINFO) is
// not called: the process ends by the signal it received, after its line.
TEST_F(CrashHandlersTest, PreviousDispositionThatIsNoFunctionIsNotCalled) {
  // `SIG_IGN` is not a null pointer, so a mere null check would take it for a function and call
  // it.
  const struct {
    void (*disposition)(int);
    int flags;
  } cases[] = {{SIG_IGN, SA_SIGINFO}, {SIG_IGN, 0}, {SIG_DFL, SA_SIGINFO}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    // `EXPECT_DEATH` would accept any unsuccessful exit; `KilledBySignal` insists that SIGFPE
    // itself ended the child.
    EXPECT_EXIT(
        {
          struct sigaction host {};
          host.sa_handler = c.disposition;
          host.sa_flags = c.flags;
          sigemptyset(&host.sa_mask);
          ::sigaction(SIGFPE, &host, nullptr);
          LogFactory::installGlobalErrorHandlers();
          std::raise(SIGFPE);
        },
        ::testing::KilledBySignal(SIGFPE), "Signal: 8\nSignal received in SignalHandler\n$");
  }
}

TEST_F(CrashHandlersTest, BrokenPipeDoesNotEndTheProcess) {
  // With the read end closed, the write raises SIGPIPE, which by default kills the process. Exit
  // code 0 means the write failed with EPIPE instead, 2 that no pipe could be made, 3 any other
  // outcome of the write.
  EXPECT_EXIT(
      {
        LogFactory::installGlobalErrorHandlers();
        int fds[2];
        if (::pipe(fds) != 0) std::_Exit(2);
        ::close(fds[0]);
        const ssize_t written = ::write(fds[1], "x", 1);
        std::_Exit(written < 0 && errno == EPIPE ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

// Exits 0 when installing left SIGTERM, SIGABRT and a host's SIGPIPE handler as they were.
[[noreturn]] void installAndCompareOtherHandlers() {
  // Serves only as a pointer to recognise afterwards; no signal is raised here.
  std::signal(SIGPIPE, hostSegvHandler);
  // The state before installing is recorded, not assumed to be `SIG_DFL`, because the surrounding
  // process may have set handlers of its own.
  struct sigaction termBefore {};
  struct sigaction abrtBefore {};
  ::sigaction(SIGTERM, nullptr, &termBefore);
  ::sigaction(SIGABRT, nullptr, &abrtBefore);
  LogFactory::installGlobalErrorHandlers();
  struct sigaction term {};
  struct sigaction abrt {};
  struct sigaction pipe {};
  ::sigaction(SIGTERM, nullptr, &term);
  ::sigaction(SIGABRT, nullptr, &abrt);
  ::sigaction(SIGPIPE, nullptr, &pipe);
  const bool same = term.sa_handler == termBefore.sa_handler &&
                    abrt.sa_handler == abrtBefore.sa_handler && pipe.sa_handler == hostSegvHandler;
  std::_Exit(same ? 0 : 1);
}

TEST_F(CrashHandlersTest, OtherSignalsAndAHostPipeHandlerAreLeftAlone) {
  EXPECT_EXIT(installAndCompareOtherHandlers(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zanthe
