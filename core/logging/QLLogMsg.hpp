// QLLogMsg: the older layer's log message service. Callers hand it finished lines with a
// severity; where a line goes is the service's own decision. Until a service is installed (or a
// maker named that builds one on first use), `sharedLogMsg()` gives nothing and callers write no
// line.
//
//   if (auto log = QLLogMsg::sharedLogMsg()) log->output(0, "get(forKey:)", __LINE__, "...");
//   QLLogMsg::setSharedLogMsg(std::make_shared<MyFileLog>());
//
// The shared instance lives in the core, so the newer layer reaches it without linking any
// older-layer library; the older layer's file log installs itself through `setSharedLogMsg`. It
// is kept in a process-wide `internal::SharedSlot` (its mutex owns it), never destroyed, since
// exit handlers may still write.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace zanthe {

class QLLogMsg {
 public:
  virtual ~QLLogMsg() = default;

  // Writes one line. `severity` 0 is the lowest and marks routine lines; higher numbers mark
  // warnings and errors. Reports no failure. Must not block on the caller's locks: callers may
  // hold their own lock while calling (the keychain holds its read lock).
  virtual void output(std::int32_t severity, std::string_view function, std::int64_t lineNumber,
                      std::string_view preformattedMessage) = 0;

  // The installed service, or nullptr. Thread-safe.
  static std::shared_ptr<QLLogMsg> sharedLogMsg();

  // Replaces the shared service (nullptr removes it). Thread-safe.
  static void setSharedLogMsg(std::shared_ptr<QLLogMsg> service);

  // How `sharedLogMsg()` builds the service when none is installed (the older layer's file log
  // names its maker); null, the default: none is built. The maker must not call `sharedLogMsg`.
  // Thread-safe.
  using Maker = std::shared_ptr<QLLogMsg> (*)();
  static void setSharedLogMsgMaker(Maker maker);
};

}  // namespace zanthe
