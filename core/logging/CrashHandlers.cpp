#include "core/logging/CrashHandlers.hpp"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/event_bus/EventBus.hpp"
#include "core/logging/CallStack.hpp"
#include "core/logging/LogCentral.hpp"
#include "core/logging/LogFactory.hpp"
#include "platform/Error.hpp"
#include "platform/PosixFiles.hpp"

namespace zanthe {
namespace {

// How long a crashing process waits, in all, for its last log event to reach the listeners and
// for the event bus to hand on what it holds.
constexpr double kDeliveryTimeoutSeconds = 2.0;

// State read by the signal handler: written once by install() before any handler is set.
int crashFd = -1;
std::array<struct sigaction, CrashHandlers::kFatalSignals.size()> previousActions{};
std::terminate_handler previousTerminate = nullptr;
std::atomic<bool> terminating{false};

// Formats "[CRIT] SignalHandler: Signal: <n>\nSignal received in SignalHandler\n" without
// allocating, locking or calling into stdio.
void writeSignalLine(int signalNumber) {
  char line[160];
  std::size_t length = 0;
  auto put = [&](const char* text) {
    while (*text != '\0' && length < sizeof line) line[length++] = *text++;
  };
  put("[CRIT] ");
  put(CrashHandlers::kSignalScope);
  put(": ");
  put(CrashHandlers::kSignalMessagePrefix);
  char digits[12];
  int count = 0;
  unsigned value = signalNumber < 0 ? 0u - static_cast<unsigned>(signalNumber)
                                    : static_cast<unsigned>(signalNumber);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && count < static_cast<int>(sizeof digits));
  if (signalNumber < 0) put("-");
  while (count > 0 && length < sizeof line) line[length++] = digits[--count];
  put("\n");
  put(CrashHandlers::kSignalStopMessage);
  put("\n");
  writeAll(crashFd, std::string_view(line, length));
}

void onFatalSignal(int signalNumber, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  writeSignalLine(signalNumber);
  for (std::size_t i = 0; i < CrashHandlers::kFatalSignals.size(); ++i) {
    if (CrashHandlers::kFatalSignals[i] != signalNumber) continue;
    const struct sigaction& previous = previousActions[i];
    // SIG_DFL and SIG_IGN are no functions to call, whatever the flags say: a host may set
    // SIG_IGN together with SA_SIGINFO (both members share one storage).
    if (previous.sa_handler == SIG_DFL || previous.sa_handler == SIG_IGN) continue;
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
      previous.sa_sigaction(signalNumber, info, context);
    } else {
      previous.sa_handler(signalNumber);
    }
  }
  // Whatever the previous handler did, the process ends with the signal's default action: the
  // re-raised signal is delivered as soon as this handler returns (a fault also recurs then).
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signalNumber, &fallback, nullptr);
  errno = savedErrno;
  ::raise(signalNumber);
}

std::string demangledCurrentExceptionType() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return "unknown exception";
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

void writeCrashLine(const std::string& scope, const std::string& message) {
  const std::string line = "[CRIT] " + scope + ": " + message + "\n";
  writeAll(crashFd >= 0 ? crashFd : STDERR_FILENO, line);
}

[[noreturn]] void onTerminate() {
  if (!terminating.exchange(true)) {
    if (std::exception_ptr exception = std::current_exception()) {
      try {
        CrashHandlers::reportUncaughtException(exception);
      } catch (...) {
        // Reporting must not keep the process from ending as it would have.
      }
    }
  }
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

}  // namespace

std::string CrashHandlers::exceptionMessage(const std::exception_ptr& exception) {
  if (!exception) return "unknown exception: ";
  try {
    std::rethrow_exception(exception);
  } catch (const ErrorException& e) {
    return e.error().domain + ": " + e.error().localizedDescription;
  } catch (const Error& e) {
    return e.domain + ": " + e.localizedDescription;
  } catch (const std::exception& e) {
    return demangledCurrentExceptionType() + ": " + e.what();
  } catch (...) {
    return demangledCurrentExceptionType() + ": ";
  }
}

void CrashHandlers::reportUncaughtException(const std::exception_ptr& exception) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(kDeliveryTimeoutSeconds));
  const std::string message = exceptionMessage(exception);
  writeCrashLine(kExceptionScope, message);
  LogFactory::create(kExceptionScope)
      ->log(LogLevel::critical, message, std::nullopt, std::nullopt, std::nullopt,
            callStackSymbols());
  LogCentral::sharedInstance().flush(kDeliveryTimeoutSeconds);
  const std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
  EventBus::shared()->flushAllWaiting(std::max(0.0, left.count()));
}

void CrashHandlers::install() {
  static std::once_flag once;
  std::call_once(once, [] {
    crashFd = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (crashFd < 0) crashFd = STDERR_FILENO;
    // backtrace() loads its unwinder on first use; do that now rather than in a crash.
    void* frame = nullptr;
    ::backtrace(&frame, 1);
    // Make sure the logging queue exists before the first crash needs it.
    LogCentral::sharedInstance();

    previousTerminate = std::set_terminate(onTerminate);

    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
      struct sigaction action {};
      action.sa_sigaction = onFatalSignal;
      action.sa_flags = SA_SIGINFO | SA_ONSTACK;
      sigemptyset(&action.sa_mask);
      ::sigaction(kFatalSignals[i], &action, &previousActions[i]);
    }

    // A write to a closed socket or pipe must fail with EPIPE, not end the host.
    struct sigaction pipeAction {};
    ::sigaction(SIGPIPE, nullptr, &pipeAction);
    if ((pipeAction.sa_flags & SA_SIGINFO) == 0 && pipeAction.sa_handler == SIG_DFL) {
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      ::sigaction(SIGPIPE, &ignore, nullptr);
    }
  });
}

}  // namespace zanthe
