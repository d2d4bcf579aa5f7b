// QLTaskSchedule: runs named blocks at given dates. Pending tasks stay in one list ordered by date
// (equal dates in the order they were scheduled); one timer, armed on the timer queue (the host's
// main queue in the engine), stands at the first of them, and every task whose date has come is
// handed to the fired-task queue. Scheduling, cancelling and handing over cost the logarithm of
// the number pending, so a long schedule (a day's playback) costs per task what a short one does;
// reading by index walks the list.
//
//   auto schedule = QLTaskSchedule::create(engineQueue, MainQueue::shared(), timers, clock);
//   schedule->setEnabled(true);
//   auto token = schedule->scheduleTask([] { ... }, clock.now().adding(60), "Retry");
//   schedule->cancelTask(token);  // the block never runs
//
// Guarantees: each task runs once, on the fired-task queue, never before its date by `clock`;
// a cancelled task never runs, even when it was already handed over; nothing is handed over
// while the schedule is disabled (tasks wait in the list and run once it is enabled again).
// A task whose date is already past runs at the next turn of the timer queue. A task dated NaN is
// refused (its token comes back cancelled) and one dated in the infinite future never runs.
// Thread-safe: one mutex guards the list, the armed timer and the enabled flag; blocks run
// outside it, so a task may schedule or cancel others.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.hpp"
#include "platform/Date.hpp"
#include "platform/Executor.hpp"
#include "platform/Timer.hpp"

namespace zanthe {

// One entry of the schedule. The token callers keep is a shared pointer to it; tokens compare by
// identity.
class QLScheduleTask {
 public:
  QLScheduleTask(Task task, Date date, std::string name)
      : name_(std::move(name)), date_(date), task_(std::move(task)) {}
  static std::shared_ptr<QLScheduleTask> scheduleTask(Task task, Date date, std::string name) {
    return std::make_shared<QLScheduleTask>(std::move(task), date, std::move(name));
  }

  const std::string& name() const { return name_; }
  Date date() const { return date_; }
  const Task& task() const { return task_; }
  bool isCancelled() const { return cancelled_.load(); }

 private:
  friend class QLTaskSchedule;
  const std::string name_;
  const Date date_;
  const Task task_;
  std::atomic<bool> cancelled_{false};
  // The place among tasks of the same date, given when it enters a schedule (under its mutex).
  std::uint64_t sequence_ = 0;
};

using QLTaskToken = std::shared_ptr<QLScheduleTask>;

class QLTaskSchedule : public std::enable_shared_from_this<QLTaskSchedule> {
 public:
  static constexpr const char* kNewFirstTaskFormat = "New first task ({}) to be executed at {}";
  static constexpr const char* kInvalidTimerFormat = "Timer is invalid for first task ({})";
  static constexpr const char* kDefaultTaskName = "Unnamed task";

  // `timers` and `clock` must outlive the schedule. The schedule starts disabled.
  static std::shared_ptr<QLTaskSchedule> create(std::shared_ptr<Executor> firedTaskQueue,
                                                std::shared_ptr<Executor> timerQueue,
                                                TimerService& timers, const Clock& clock);
  ~QLTaskSchedule();

  QLTaskToken scheduleTask(Task task, Date date);
  QLTaskToken scheduleTask(Task task, Date date, std::string name);
  // Schedules every (block, date) pair with the same name; returns the tokens in that order.
  std::vector<QLTaskToken> scheduleTasks(std::vector<std::pair<Task, Date>> tasks,
                                         const std::string& name);
  void cancelTask(const QLTaskToken& token);
  void cancelTasks(const std::vector<QLTaskToken>& tokens);
  void cancelAllTasks();

  using EnumerationBlock = std::function<void(const std::string& name, Date date, const Task& task,
                                              std::size_t index, bool& stop)>;
  // Walks a snapshot of the pending tasks in order; the block may change the schedule.
  void enumerateScheduleWithBlock(const EnumerationBlock& block) const;
  std::size_t count() const;
  // REQUIRES: index < count().
  std::string nameOfTaskAtIndex(std::size_t index) const;
  Date dateForTaskAtIndex(std::size_t index) const;

  bool enabled() const;
  void setEnabled(bool enabled);

  // One line per pending task: "<date> -> <name>\n", dates in UTC text.
  std::string description() const;

  const Clock& clock() const { return clock_; }

 private:
  QLTaskSchedule(std::shared_ptr<Executor> firedTaskQueue, std::shared_ptr<Executor> timerQueue,
                 TimerService& timers, const Clock& clock);

  void executePendingTasks();
  // REQUIRES: mutex_ held.
  const QLTaskToken& taskAt(std::size_t index) const;
  // REQUIRES: mutex_ held. Brings the timer in line with the first pending task.
  void didUpdateTaskList();
  void scheduleTimerForNextTask();
  void invalidateTimer();
  void timerFired();

  const std::shared_ptr<Executor> firedTaskQueue_;
  const std::shared_ptr<Executor> timerQueue_;
  TimerService& timers_;
  const Clock& clock_;

  // Date first, then the order of scheduling.
  using Place = std::pair<Date, std::uint64_t>;
  static Place placeOf(const QLScheduleTask& task) { return {task.date(), task.sequence_}; }

  mutable std::mutex mutex_;  // guards everything below
  bool enabled_ = false;
  std::map<Place, QLTaskToken> orderedTasks_;
  std::uint64_t nextSequence_ = 0;
  QLTaskToken nextTask_;
  std::unique_ptr<TimerHandle> timer_;
};

}  // namespace zanthe
