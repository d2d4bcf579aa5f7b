// CrashHandlers: logs an uncaught exception or a fatal signal at critical level before the process
// ends, and keeps a broken pipe from ending it.
//
//   LogFactory::installGlobalErrorHandlers();  // same as CrashHandlers::install()
//   // an uncaught std::runtime_error("bad") now logs "std::runtime_error: bad" and flushes
//
// Uncaught exceptions (the terminate path) get the full treatment: a line on standard error, a
// critical log event with the scope "UncaughtExceptionHandler", a wait for its delivery, a flush
// of the event bus, then the previous terminate handler. Fatal signals (SIGILL, SIGSEGV, SIGFPE,
// SIGBUS) may arrive with the heap or a lock in any state, so their handler only writes a line
// prepared in advance ("Signal: <n>", scope "SignalHandler") to a descriptor opened at install
// time, calls the previous handler of that signal, and re-raises it with the default action.
// SIGPIPE is ignored unless the host handles it already; no other signal is touched.
#pragma once

#include <array>
#include <csignal>
#include <exception>
#include <string>

namespace zanthe {

class CrashHandlers {
 public:
  static constexpr const char* kExceptionScope = "UncaughtExceptionHandler";
  static constexpr const char* kSignalScope = "SignalHandler";
  static constexpr const char* kSignalMessagePrefix = "Signal: ";
  static constexpr const char* kSignalStopMessage = "Signal received in SignalHandler";
  static constexpr std::array<int, 4> kFatalSignals{SIGILL, SIGSEGV, SIGFPE, SIGBUS};

  // Installs the handlers once; later calls do nothing (so a handler is never chained to itself).
  // Call from one thread, before other threads may crash.
  static void install();

  // "<name>: <reason>": the exception's type (an Error's domain), then its description; a type
  // without a description gives "<name>: ".
  static std::string exceptionMessage(const std::exception_ptr& exception);

  // What the terminate path does for `exception` before handing over to the previous handler:
  // logs it at critical level with the current call stack, waits for the log event to be
  // delivered, then flushes the event bus and waits for its answer; both waits together last at
  // most 2 s.
  static void reportUncaughtException(const std::exception_ptr& exception);
};

}  // namespace zanthe
