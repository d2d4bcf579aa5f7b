// QLUncaughtExceptionLogFileHandler: writes an exception that nothing caught to the day's
// exception log ("QLExceptionLog (dd-MM-yyyy).txt" in Documents, appended), logs it at critical
// level under the scope "UnhandledException" and flushes telemetry before the process ends.
//
//   QLInstallUncaughtExceptionLogFileHandler();   // at launch, when the host asks for it
//   throw std::runtime_error("bad");               // uncaught: logged, then the process ends
//
// An "uncaught exception" is whatever reaches std::terminate with a current exception: a
// std::exception (name: its type, reason: what()), an Error (its domain and description) or any
// other thrown value (its type, empty reason). The file text is a line feed, one line per frame
// of the crashing thread's stack ("%d." padded with blanks to 5 characters, the return address,
// " -> ", the symbol), then "\n--------------------".
//
// Runs on the crashing thread and waits for no other queue: the file is written there, the log
// line is handed to the logging queue without waiting, and the telemetry flush waits at most
// kTelemetryFlushSeconds. The process's other crash handlers (core/logging/CrashHandlers) stay in
// place and run after this one.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/Clock.hpp"

namespace zanthe {

struct QLUncaughtException {
  static constexpr const char* kUnknownName = "unknown exception";

  struct Frame {
    std::uintptr_t returnAddress = 0;
    std::string symbol;
  };

  std::string name;
  std::string reason;
  // Innermost first.
  std::vector<Frame> callStack;

  // Name and reason of `exception` with the calling thread's stack (this function's own frame
  // left out). Allocates: not for signal handlers.
  static QLUncaughtException fromExceptionPointer(const std::exception_ptr& exception);
};

inline constexpr const char* kQLExceptionLogPrefix = "QLExceptionLog";
inline constexpr const char* kQLUnhandledExceptionScope = "UnhandledException";
inline constexpr const char* kQLExceptionLogSeparator = "\n--------------------";
inline constexpr double kTelemetryFlushSeconds = 2.0;

// The text appended to the exception log for `exception`.
std::string QLExceptionLogText(const QLUncaughtException& exception);

// Logs "<name> reason: <reason>" at critical level with the stack, flushes telemetry (bounded)
// and appends the text to the exception log of the local day of `clock.now()`.
void QLUncaughtExceptionLogFileHandler(const QLUncaughtException& exception,
                                       const Clock& clock = Clock::system());

// Installs the handler on the terminate path once (later calls do nothing), after the process's
// crash handlers, to which it then hands over. Call from one thread, early.
void QLInstallUncaughtExceptionLogFileHandler();

}  // namespace zanthe
