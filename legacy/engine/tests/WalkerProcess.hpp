// Walker: one FenceWalker process of the kill tests, its steps read from a pipe (fd 3 of the
// child), "go" lines written to its stdin; `kill` SIGKILLs and reaps it. yardRuleSet: the rule set
// the walk goes through (one fence of 100 m with a zone check-in/out action); serveYardWalk makes
// a local backend serve it to the walkers' key; receivedNotifications reads back the event API's
// (chain id, type) pairs.
//
//   Walker walker({ZANTHE_FENCE_WALKER, folder, globalUrl, "1767225600", "start"});
//   for (auto step = walker.nextStep(); step && *step != "done"; step = walker.nextStep())
//     walker.go();
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "legacy/rules/QLRule.hpp"
#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/actions/QLZoneCheckInOutAction.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/provider/QLTransportRulesDownloader.hpp"
#include "testing/LegacyTransportBackend.hpp"
#include "testing/LocalBackend.hpp"

extern char** environ;

namespace zanthe {

// One walker process: its steps arrive on a pipe, "go" lines let it take the next one.
class Walker {
 public:
  static constexpr int kReplyWaitMs = 30000;

  explicit Walker(const std::vector<std::string>& args) {
    int steps[2];
    int commands[2];
    if (::pipe2(steps, O_CLOEXEC) != 0 || ::pipe2(commands, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, commands[0], 0);
    posix_spawn_file_actions_adddup2(&actions, steps[1], 3);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(steps[1]);
    ::close(commands[0]);
    steps_ = steps[0];
    commands_ = commands[1];
  }
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;
  ~Walker() { kill(); }

  // The next step the walker reports; nullopt if it ended or said nothing for `waitMs`.
  std::optional<std::string> nextStep(int waitMs = kReplyWaitMs) {
    while (true) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string step = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return step;
      }
      pollfd in{.fd = steps_, .events = POLLIN, .revents = 0};
      if (::poll(&in, 1, waitMs) <= 0) return std::nullopt;
      char chunk[256];
      const auto got = ::read(steps_, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }
  void go() { (void)!::write(commands_, "go\n", 3); }

  // Asks the walker to end ("quit") and reaps it; SIGKILL when it has not ended within
  // `waitMs`. Whether it ended by itself.
  bool quit(int waitMs = kReplyWaitMs) {
    if (pid_ <= 0) return false;
    (void)!::write(commands_, "quit\n", 5);
    for (int waited = 0; waited < waitMs; waited += 10) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        kill();
        return true;
      }
      ::usleep(10 * 1000);
    }
    kill();
    return false;
  }

  // SIGKILL and reap; safe to call again.
  void kill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    if (steps_ >= 0) ::close(steps_);
    if (commands_ >= 0) ::close(commands_);
    steps_ = commands_ = -1;
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int steps_ = -1;
  int commands_ = -1;
  std::string buffer_;
};

inline std::shared_ptr<QLRuleSet> yardRuleSet() {
  auto fence =
      std::make_shared<QLRuleFence>("fence-1", "Yard", QLFence::kHighAccuracy,
                                    std::make_shared<QLCircle>(QLPoint(13.405, 52.52), 100.0));
  auto action = std::make_shared<QLZoneCheckInOutAction>("action-1");
  action->setZoneId("zone-1");
  action->setZoneName("Yard zone");
  return QLRuleSet::ruleSetWithRules(
      {QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(fence), action)});
}

// The API key the walkers authenticate with.
inline constexpr const char* kWalkerApiKey = "key-1";

// The product API over `local` for the walkers: their key accepted, the yard's rule set, and a
// global configuration record naming `local`'s event API.
inline std::unique_ptr<LegacyTransportBackend> serveYardWalk(LocalBackend& local) {
  auto legacy = std::make_unique<LegacyTransportBackend>(
      local, QLTransportRulesDownloader::typeRegistry(), "/zantheapi-v1");
  legacy->acceptApiKey(kWalkerApiKey, "app-1");
  legacy->serveRuleSet(yardRuleSet());
  local.serveGlobalConfig(kWalkerApiKey, std::string(R"({"apiKey":")") + kWalkerApiKey +
                                             R"(","zantheApiUrl":")" + legacy->endpointUrl() +
                                             R"(","notificationUrl":")" + local.baseUrl() +
                                             LocalBackend::kEventPath + R"("})");
  return legacy;
}

// (chain id, type) of each notification the event API received, from the `from`th on.
inline std::vector<std::pair<std::string, std::string>> receivedNotifications(
    const LocalBackend& local, std::size_t from = 0) {
  std::vector<std::pair<std::string, std::string>> out;
  const auto all = local.received(LocalBackend::kEventPath);
  for (std::size_t i = from; i < all.size(); ++i) {
    const auto body = nlohmann::json::parse(all[i].body, nullptr, false);
    if (!body.is_object()) continue;
    out.emplace_back(body.value("triggerChainId", ""), body.value("notificationType", ""));
  }
  return out;
}

}  // namespace zanthe
