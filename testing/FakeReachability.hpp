// FakeReachability: reachability monitors that call back only when the test says so, and the
// factory that makes and lists them.
//
//   auto monitors = std::make_shared<FakeReachabilityFactory>();
//   environment.reachability = monitors->factory();
//   monitors->latest()->becomeReachable();   // runs the reachable callback on the test's thread
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Reachability.hpp"

namespace zanthe {

// One monitor as the test sees it; lives on after the monitor is released. Thread-safe.
class FakeReachabilityRecord {
 public:
  explicit FakeReachabilityRecord(std::string host) : host_(std::move(host)) {}

  const std::string& host() const { return host_; }
  bool started() const;
  bool released() const;
  // Run the callback now, unless the monitor is stopped or released.
  void becomeReachable();
  void becomeUnreachable();

 private:
  friend class FakeReachability;

  const std::string host_;
  mutable std::mutex mutex_;  // guards the fields below
  Reachability::Callback reachable_;
  Reachability::Callback unreachable_;
  bool started_ = false;
  bool released_ = false;
};

class FakeReachability final : public Reachability {
 public:
  FakeReachability(std::shared_ptr<FakeReachabilityRecord> record, bool startSucceeds)
      : record_(std::move(record)), startSucceeds_(startSucceeds) {}
  ~FakeReachability() override;

  void setReachable(Callback callback) override;
  void setUnreachable(Callback callback) override;
  bool start() override;
  void stop() override;

 private:
  const std::shared_ptr<FakeReachabilityRecord> record_;
  const bool startSucceeds_;
};

// Thread-safe.
class FakeReachabilityFactory : public std::enable_shared_from_this<FakeReachabilityFactory> {
 public:
  // Refuses the same names as the Linux form; monitors it makes start as `startSucceeds` says.
  Reachability::Factory factory();
  void setStartSucceeds(bool succeeds);

  std::vector<std::shared_ptr<FakeReachabilityRecord>> monitors() const;
  // The most recently made monitor; nullptr when none was.
  std::shared_ptr<FakeReachabilityRecord> latest() const;

 private:
  std::unique_ptr<Reachability> make(std::string_view host);

  mutable std::mutex mutex_;  // guards the fields below
  bool startSucceeds_ = true;
  std::vector<std::shared_ptr<FakeReachabilityRecord>> monitors_;
};

}  // namespace zanthe
