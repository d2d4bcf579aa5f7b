// Error: an error as it crosses subsystem borders (log events, promise rejections, delegate
// callbacks). Typed errors of each subsystem convert to it; `domain` names the error type.
//
//   Error e{"HttpClientError", 2, "The request timed out."};
//   logger->warn("fetch failed", e);
#pragma once

#include <exception>
#include <string>

namespace zanthe {

struct Error {
  std::string domain;
  int code = 0;
  std::string localizedDescription;

  bool operator==(const Error&) const = default;

  // Describes an exception carried by a rejected promise: an `Error` thrown as a value keeps its
  // fields, a std::exception gives its what(), anything else an unknown error.
  static Error from(const std::exception_ptr& error);
};

// Thrown as the exception payload of rejected promises made from an `Error`.
class ErrorException : public std::exception {
 public:
  explicit ErrorException(Error error) : error_(std::move(error)) {}
  const Error& error() const noexcept { return error_; }
  const char* what() const noexcept override { return error_.localizedDescription.c_str(); }

 private:
  Error error_;
};

}  // namespace zanthe
