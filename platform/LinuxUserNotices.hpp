// LinuxUserNotices: UserNotices for a process without a screen: the application counts as active
// unless told otherwise, and each alert and local notification becomes one line for the sink.
//
//   LinuxUserNotices notices([](const std::string& line) { log->info(line); });
//   notices.setApplicationState(ApplicationState::background);
//
// Thread-safe: the state is atomic and the sink is called on the caller's thread.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/UserNotices.hpp"

namespace zanthe {

class LinuxUserNotices final : public UserNotices {
 public:
  using LineSink = std::function<void(const std::string&)>;

  explicit LinuxUserNotices(LineSink sink) : sink_(std::move(sink)) {}

  ApplicationState applicationState() const override { return state_.load(); }
  void setApplicationState(ApplicationState state) { state_.store(state); }

  AlertOutcome presentAlert(const std::string& title, const std::string& message) override;
  void presentLocalNotification(const LocalNotification& notification) override;

 private:
  LineSink sink_;
  std::atomic<ApplicationState> state_{ApplicationState::active};
};

}  // namespace zanthe
