// QLNamedException: the older layer's misuse exception, a name that tells the kind of misuse and
// a reason for the developer. Thrown only for calls a host must not make; never for bad input
// from outside, which is reported as a value.
//
//   try { manager.setAuthenticationDelegate(d); }
//   catch (const QLNamedException& e) { std::cerr << e.name() << ": " << e.reason(); }
#pragma once

#include <stdexcept>
#include <string>

namespace zanthe {

class QLNamedException : public std::logic_error {
 public:
  QLNamedException(std::string name, std::string reason)
      : std::logic_error(name + ": " + reason),
        name_(std::move(name)),
        reason_(std::move(reason)) {}

  const std::string& name() const noexcept { return name_; }
  const std::string& reason() const noexcept { return reason_; }

 private:
  std::string name_;
  std::string reason_;
};

inline constexpr const char* kQLDeprecationExceptionName = "QLDeprecationException";

// The exception for a call that is no longer supported: name "QLDeprecationException".
inline QLNamedException QLMakeDeprecationException(std::string reason) {
  return QLNamedException(kQLDeprecationExceptionName, std::move(reason));
}

}  // namespace zanthe
