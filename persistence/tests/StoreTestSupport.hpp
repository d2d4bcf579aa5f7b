// Helpers of the persistence tests: a data controller over a store in a fresh folder, waiting for
// a completion, and running a block with a context on the store's queue.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <chrono>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/logging/QLLogMsg.hpp"
#include "persistence/DataController.hpp"
#include "persistence/store/StoreLocation.hpp"
#include "testing/ManualClock.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {

// Starts `start` with a completion and waits for the value it is called with. A completion that
// never comes fails the test instead of hanging it.
template <class T>
std::expected<T, Error> awaitResult(
    const std::function<void(std::function<void(std::expected<T, Error>)>)>& start) {
  auto promise = std::make_shared<std::promise<std::expected<T, Error>>>();
  auto future = promise->get_future();
  start([promise](std::expected<T, Error> result) { promise->set_value(std::move(result)); });
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the completion was never called";
    return std::unexpected(Error{"test", 0, "no completion"});
  }
  return future.get();
}

// Runs `block` with a new context on the container's queue and waits for it.
inline void withContext(const PersistentContainer& container,
                        const std::function<void(ObjectContext&)>& block) {
  auto context = container.newBackgroundContext();
  container.queue()->sync([&] { block(*context); });
}

inline constexpr const char* kChildModeVariable = "ZANTHE_STORE_CHILD";
inline constexpr const char* kChildFileVariable = "ZANTHE_STORE_CHILD_FILE";
inline constexpr const char* kChildFdVariable = "ZANTHE_STORE_CHILD_FD";

// Runs `child(file, reportFd)` instead of the tests when this program was started by
// `spawnChild` with `mode`. Meant for a namespace-scope initializer, so the child does its work in
// a fresh, single-threaded process (forking a process with threads can leave locks held).
inline bool runAsChild(const char* mode,
                       void (*child)(const std::filesystem::path& file, int reportFd)) {
  const char* wanted = std::getenv(kChildModeVariable);
  const char* file = std::getenv(kChildFileVariable);
  const char* fd = std::getenv(kChildFdVariable);
  if (!wanted || !file || !fd || std::string_view(wanted) != mode) return false;
  child(file, std::atoi(fd));
  ::_exit(0);
}

// Starts this test program again as a child in `mode`, with the write end of a pipe; answers the
// child's pid and the read end. With `fileSizeLimit`, the child's files may grow to that many
// bytes only (writes beyond fail instead of raising SIGXFSZ).
inline std::pair<pid_t, int> spawnChild(const char* mode, const std::filesystem::path& file,
                                        std::optional<rlim_t> fileSizeLimit = std::nullopt) {
  int fds[2];
  if (::pipe(fds) != 0) return {-1, -1};
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  environment.push_back(std::string(kChildModeVariable) + "=" + mode);
  environment.push_back(std::string(kChildFileVariable) + "=" + file.string());
  environment.push_back(std::string(kChildFdVariable) + "=" + std::to_string(fds[1]));
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char program[] = "/proc/self/exe";
  char* argv[] = {program, nullptr};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (fileSizeLimit) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{*fileSizeLimit, *fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execve(program, argv, envp.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  return {child, fds[0]};
}

// Reads exactly `size` bytes from `fd`; false at the end of the stream or when nothing comes
// within a minute (a child that hangs fails the test instead of stalling it).
inline bool readReport(int fd, void* buffer, std::size_t size) {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, 60000) <= 0) return false;
    const ssize_t n = ::read(fd, bytes + done, size - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Keeps the lines written to the older layer's shared log as "function:line message".
class CapturingLogMsg final : public QLLogMsg {
 public:
  void output(std::int32_t, std::string_view function, std::int64_t line,
              std::string_view message) override {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::string(function) + ":" + std::to_string(line) + " " +
                     std::string(message));
  }
  // The lines so far, which are then forgotten.
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
  }

 private:
  std::mutex mutex_;  // guards lines_
  std::vector<std::string> lines_;
};

// A data controller whose store lives in a fresh temporary data directory.
class StoreTest : public testing::Test {
 protected:
  StoreTest() { setDataDirectoryOverride(directory_.path()); }
  ~StoreTest() override { setDataDirectoryOverride(std::nullopt); }

  std::filesystem::path folder(SqliteURL location) const {
    return folderOf(location, false).value();
  }
  // A new controller over the same folders, as after a restart.
  std::unique_ptr<DataController> reopen() {
    return std::make_unique<DataController>(DataController::Options{.clock = &clock_});
  }

  TemporaryDirectory directory_;
  ManualClock clock_;
  std::unique_ptr<DataController> controller_ = reopen();
};

}  // namespace zanthe
