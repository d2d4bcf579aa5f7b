/*
 * Turns the exception behind a std::terminate call into a record of name, reason and stack, then
 * writes it to the dated file, the logger and telemetry in that order. Installation puts
 * onTerminate in front of the previous terminate handler, and onTerminate hands over to that
 * handler when the logging is done or skipped.
 */
#include "legacy/engine/QLUncaughtExceptionLogFileHandler.hpp"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <typeinfo>

#include <fmt/format.h>

#include "core/event_bus/EventBus.hpp"
#include "core/logging/CrashHandlers.hpp"
#include "core/logging/LogFactory.hpp"
#include "legacy/engine/QLDatedLogFiles.hpp"
#include "platform/Error.hpp"

namespace zanthe {
namespace {

constexpr int kMaxFrames = 128;

// Falls back to the mangled name when demangling fails. __cxa_demangle allocates its result with
// malloc, hence `free` as the deleter.
std::string demangled(const char* name) {
  if (name == nullptr) return {};
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> text(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && text ? std::string(text.get()) : std::string(name);
}

// Tries the nearest dynamic symbol, then the path of the binary that holds the address, then "?".
// A function missing from the dynamic symbol table therefore shows as its binary's path.
std::string symbolOf(void* address) {
  Dl_info info{};
  if (::dladdr(address, &info) != 0) {
    if (info.dli_sname != nullptr) return demangled(info.dli_sname);
    if (info.dli_fname != nullptr) return info.dli_fname;
  }
  return "?";
}

std::terminate_handler previousTerminate = nullptr;
std::atomic<bool> handling{false};

[[noreturn]] void onTerminate() {
  // The exchange lets the logging start once per process: a terminate raised by the logging itself
  // skips to the previous handler instead of recursing.
  if (!handling.exchange(true)) {
    if (std::exception_ptr exception = std::current_exception()) {
      try {
        QLUncaughtExceptionLogFileHandler(QLUncaughtException::fromExceptionPointer(exception));
      } catch (...) {
        // Logging must not change how the process ends.
      }
    }
  }
  if (previousTerminate != nullptr) previousTerminate();
  // A terminate handler must not return, so this ends the process when there was no previous
  // handler or it came back.
  std::abort();
}

}  // namespace

QLUncaughtException QLUncaughtException::fromExceptionPointer(const std::exception_ptr& exception) {
  QLUncaughtException result;
  result.name = kUnknownName;
  if (exception) {
    try {
      // An exception_ptr reveals its type only by being rethrown; the first matching clause below
      // fills the name and reason.
      std::rethrow_exception(exception);
    } catch (const ErrorException& e) {
      result.name = e.error().domain;
      result.reason = e.error().localizedDescription;
    } catch (const Error& e) {
      result.name = e.domain;
      result.reason = e.localizedDescription;
    } catch (const std::exception& e) {
      result.name = demangled(typeid(e).name());
      result.reason = e.what();
    } catch (...) {
      // A thrown int, for example, lands here: the name becomes "int" and the reason stays empty.
      const std::type_info* type = abi::__cxa_current_exception_type();
      if (type != nullptr) result.name = demangled(type->name());
    }
  }
  std::array<void*, kMaxFrames> frames{};
  const int count = ::backtrace(frames.data(), kMaxFrames);
  // Index 0 is this function, so five captured addresses give four entries. A stack deeper than
  // kMaxFrames loses its outermost frames.
  for (int i = 1; i < count; ++i) {
    result.callStack.push_back(
        {reinterpret_cast<std::uintptr_t>(frames[static_cast<std::size_t>(i)]),
         symbolOf(frames[static_cast<std::size_t>(i)])});
  }
  return result;
}

std::string QLExceptionLogText(const QLUncaughtException& exception) {
  std::string text = "\n";
  int number = 0;
  for (const auto& frame : exception.callStack) {
    // The first frame, at 0x1f in main, gives "0.   0x1f -> main": the number with its dot is
    // formatted first so that the padding covers both.
    text += fmt::format("{:<5}{:#x} -> {}\n", fmt::format("{}.", number++), frame.returnAddress,
                        frame.symbol);
  }
  text += kQLExceptionLogSeparator;
  return text;
}

void QLUncaughtExceptionLogFileHandler(const QLUncaughtException& exception, const Clock& clock) {
  const std::string text = QLExceptionLogText(exception);
  // The file first: it needs nothing but this thread.
  QLLogToNowDatedFileWithPrefix(kQLExceptionLogPrefix, text, clock);
  std::vector<std::string> stack;
  stack.reserve(exception.callStack.size());
  for (const auto& frame : exception.callStack) stack.push_back(frame.symbol);
  LogFactory::create(kQLUnhandledExceptionScope)
      ->log(LogLevel::critical, fmt::format("{} reason: {}", exception.name, exception.reason),
            std::nullopt, std::nullopt, std::nullopt, std::move(stack));
  EventBus::shared()->flushAllWaiting(kTelemetryFlushSeconds);
}

void QLInstallUncaughtExceptionLogFileHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    CrashHandlers::install();
    previousTerminate = std::set_terminate(onTerminate);
  });
}

}  // namespace zanthe
