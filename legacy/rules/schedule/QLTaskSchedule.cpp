/*
 * Keeps pending tasks in a map ordered by date and scheduling order, and drives them with a single
 * timer set for the first entry. Every change to the list or the enabled flag ends in
 * didUpdateTaskList, which re-arms or drops that timer. When it fires, executePendingTasks takes
 * the due tasks off the front under the mutex, re-arms for the rest, and hands them to the
 * fired-task queue after unlocking. Cancelling a pending task both removes its entry and sets a
 * flag on the token, which is read again just before the block runs.
 */
#include "legacy/rules/schedule/QLTaskSchedule.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "legacy/rules/internal/QLRulesLog.hpp"

namespace zanthe {

namespace {

void logLine(std::int32_t severity, int line, const std::string& message) {
  internal::QLRulesLogLine(severity, "QLTaskSchedule", line, message);
}

}  // namespace

std::shared_ptr<QLTaskSchedule> QLTaskSchedule::create(std::shared_ptr<Executor> firedTaskQueue,
                                                       std::shared_ptr<Executor> timerQueue,
                                                       TimerService& timers, const Clock& clock) {
  // The object must be owned by a shared_ptr, because the timer callback is built from
  // weak_from_this; the private constructor keeps std::make_shared from reaching it.
  return std::shared_ptr<QLTaskSchedule>(
      new QLTaskSchedule(std::move(firedTaskQueue), std::move(timerQueue), timers, clock));
}

QLTaskSchedule::QLTaskSchedule(std::shared_ptr<Executor> firedTaskQueue,
                               std::shared_ptr<Executor> timerQueue, TimerService& timers,
                               const Clock& clock)
    : firedTaskQueue_(std::move(firedTaskQueue)),
      timerQueue_(std::move(timerQueue)),
      timers_(timers),
      clock_(clock) {}

QLTaskSchedule::~QLTaskSchedule() {
  std::lock_guard lock(mutex_);
  invalidateTimer();
}

QLTaskToken QLTaskSchedule::scheduleTask(Task task, Date date) {
  return scheduleTask(std::move(task), date, kDefaultTaskName);
}

QLTaskToken QLTaskSchedule::scheduleTask(Task task, Date date, std::string name) {
  auto token = QLScheduleTask::scheduleTask(std::move(task), date, std::move(name));
  if (std::isnan(date.secondsSinceReferenceDate)) {
    // A date that compares with nothing has no place in the order and can never come.
    logLine(2, __LINE__, fmt::format(kInvalidTimerFormat, token->name()));
    token->cancelled_.store(true);
    return token;
  }
  std::lock_guard lock(mutex_);
  // Behind every task of the same date: the sequence only grows.
  token->sequence_ = nextSequence_++;
  // The key is read from the token, so sequence_ has to be set before this line; cancelTasks
  // rebuilds the same key to find the entry.
  orderedTasks_.emplace(placeOf(*token), token);
  didUpdateTaskList();
  return token;
}

std::vector<QLTaskToken> QLTaskSchedule::scheduleTasks(std::vector<std::pair<Task, Date>> tasks,
                                                       const std::string& name) {
  std::vector<QLTaskToken> tokens;
  tokens.reserve(tasks.size());
  for (auto& [task, date] : tasks) tokens.push_back(scheduleTask(std::move(task), date, name));
  return tokens;
}

void QLTaskSchedule::cancelTask(const QLTaskToken& token) {
  cancelTasks({token});
}

void QLTaskSchedule::cancelTasks(const std::vector<QLTaskToken>& tokens) {
  std::lock_guard lock(mutex_);
  for (const auto& token : tokens) {
    if (!token) continue;
    // Set even when the token is no longer in the list: a task already handed over is stopped only
    // by this flag.
    token->cancelled_.store(true);
    // Only this very task: a token of another schedule may have the same place here.
    if (const auto it = orderedTasks_.find(placeOf(*token));
        it != orderedTasks_.end() && it->second == token) {
      orderedTasks_.erase(it);
    }
  }
  didUpdateTaskList();
}

// Reaches only tasks still in the list; one already handed to the fired-task queue is not flagged
// here.
void QLTaskSchedule::cancelAllTasks() {
  std::lock_guard lock(mutex_);
  for (const auto& [place, token] : orderedTasks_) token->cancelled_.store(true);
  orderedTasks_.clear();
  didUpdateTaskList();
}

void QLTaskSchedule::enumerateScheduleWithBlock(const EnumerationBlock& block) const {
  std::vector<QLTaskToken> snapshot;
  {
    std::lock_guard lock(mutex_);
    snapshot.reserve(orderedTasks_.size());
    for (const auto& [place, token] : orderedTasks_) snapshot.push_back(token);
  }
  // The mutex is released before the blocks run, since it is not recursive and a block may call
  // back into the schedule. A task cancelled during the walk is still visited.
  bool stop = false;
  for (std::size_t i = 0; i < snapshot.size() && !stop; ++i) {
    block(snapshot[i]->name(), snapshot[i]->date(), snapshot[i]->task(), i, stop);
  }
}

std::size_t QLTaskSchedule::count() const {
  std::lock_guard lock(mutex_);
  return orderedTasks_.size();
}

const QLTaskToken& QLTaskSchedule::taskAt(std::size_t index) const {
  if (index >= orderedTasks_.size()) throw std::out_of_range("QLTaskSchedule: no task at index");
  return std::next(orderedTasks_.begin(), static_cast<std::ptrdiff_t>(index))->second;
}

std::string QLTaskSchedule::nameOfTaskAtIndex(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return taskAt(index)->name();
}

Date QLTaskSchedule::dateForTaskAtIndex(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return taskAt(index)->date();
}

bool QLTaskSchedule::enabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void QLTaskSchedule::setEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  nextTask_.reset();  // re-arm for the first task when enabled again
  didUpdateTaskList();
}

std::string QLTaskSchedule::description() const {
  std::lock_guard lock(mutex_);
  std::string text;
  for (const auto& [place, task] : orderedTasks_) {
    text += task->date().utcText() + " -> " + task->name() + "\n";
  }
  return text;
}

void QLTaskSchedule::didUpdateTaskList() {
  if (!enabled_ || orderedTasks_.empty()) {
    invalidateTimer();
    nextTask_.reset();
    return;
  }
  const QLTaskToken& first = orderedTasks_.begin()->second;
  // An unchanged first task keeps its timer: with 10:00 first, adding 11:00 changes nothing, while
  // adding 09:00 re-arms.
  if (nextTask_ == first && timer_) return;
  nextTask_ = first;
  scheduleTimerForNextTask();
}

void QLTaskSchedule::scheduleTimerForNextTask() {
  invalidateTimer();
  const Date fireDate = nextTask_->date();
  // A task in the infinite future sorts behind every finite date, so no finite one is waiting when
  // it gets here; the timer stays unset until the list changes.
  if (!std::isfinite(fireDate.secondsSinceReferenceDate)) {
    logLine(2, __LINE__, fmt::format(kInvalidTimerFormat, nextTask_->name()));
    return;
  }
  // A date five seconds past gives -5, raised to 0, so the timer is due at once.
  const double delay = std::max(0.0, fireDate.timeIntervalSince(clock_.now()));
  // The schedule owns the timer, so a strong pointer in the callback could keep the schedule alive
  // through its own timer.
  std::weak_ptr<QLTaskSchedule> weak = weak_from_this();
  timer_ = timers_.schedule(delay, std::nullopt, timerQueue_, [weak] {
    if (const auto self = weak.lock()) self->timerFired();
  });
  logLine(0, __LINE__, fmt::format(kNewFirstTaskFormat, nextTask_->name(), fireDate.utcText()));
}

void QLTaskSchedule::invalidateTimer() {
  if (timer_) timer_->cancel();
  timer_.reset();
}

void QLTaskSchedule::timerFired() {
  executePendingTasks();
}

void QLTaskSchedule::executePendingTasks() {
  std::vector<QLTaskToken> due;
  {
    std::lock_guard lock(mutex_);
    // The timer that fired is spent; a new one is armed below for what remains.
    timer_.reset();
    nextTask_.reset();
    if (enabled_) {
      // The wall clock may have moved back since arming: a task not yet due stays in the list.
      const Date now = clock_.now();
      auto firstLater = orderedTasks_.begin();
      // The map is ordered by date, so the due tasks are a prefix: at 10:00, tasks of 09:59 and
      // 10:00 go and 10:01 stays.
      for (; firstLater != orderedTasks_.end() && !(now < firstLater->first.first); ++firstLater) {
        due.push_back(firstLater->second);
      }
      orderedTasks_.erase(orderedTasks_.begin(), firstLater);
    }
    didUpdateTaskList();
  }
  // Handed over outside the mutex, in date order, so an executor that runs a block at once still
  // lets it schedule or cancel.
  for (auto& task : due) {
    firedTaskQueue_->async([task] {
      if (!task->isCancelled()) task->task()();
    });
  }
}

}  // namespace zanthe
