// RecordingNotificationPoster: a TriggerNotificationPoster that records each post and answers
// it with the outcome the test chose, at once on the caller's thread.
//
//   auto poster = std::make_shared<RecordingNotificationPoster>();
//   poster->failWith = Error{"test", 1, "offline"};
//   poster->onPost = [&](const auto& notification) { ... };   // runs before the outcome
//
// Guarded by its own mutex; `onPost` runs outside it.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "events/TriggerEventNotification.hpp"
#include "events/TriggerNotificationPoster.hpp"

namespace zanthe {

class RecordingNotificationPoster final : public TriggerNotificationPoster {
 public:
  struct Post {
    std::shared_ptr<const TriggerEventNotification> notification;
    double tryForSeconds = 0;
  };

  void post(std::shared_ptr<const TriggerEventNotification> notification, double tryForSeconds,
            Completion completion) override {
    std::optional<Error> failure;
    std::function<void(const TriggerEventNotification&)> hook;
    {
      std::lock_guard lock(mutex_);
      posts_.push_back(Post{notification, tryForSeconds});
      failure = failWith;
      hook = onPost;
    }
    if (hook) hook(*notification);
    if (failure) {
      completion(std::unexpected(*failure));
    } else {
      completion({});
    }
  }

  std::vector<Post> posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
  }

  // Set before posting starts.
  std::optional<Error> failWith;
  std::function<void(const TriggerEventNotification&)> onPost;

 private:
  mutable std::mutex mutex_;  // guards posts_ and the reads of the settings
  std::vector<Post> posts_;
};

}  // namespace zanthe
