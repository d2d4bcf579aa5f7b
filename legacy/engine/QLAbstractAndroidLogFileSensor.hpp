// QLAbstractAndroidLogFileSensor: what every log-file playback sensor shares: the reading of a
// recorded sensor log and the playing of its entries on a task schedule of its own.
//
//   auto entries = QLAndroidActivitySensorLogEntry::parseLogFile(text);   // or a typed error
//   sensor->scheduleSensorLogFileEntries(*entries);   // entry k plays msOffset ms from now
//
// The log file is JSON Lines: one JSON object per line, blank lines (and a "\r" before the line
// feed) ignored. Every entry has "msOffset" (milliseconds from the start of playback, a whole
// number ≥ 0) and "type" (a string: "location", "activity", ...); the other keys belong to the
// type. A sensor reads the entries of its own type and skips the others, so one file can drive
// every playback sensor. A line that does not read gives an Error of domain "QLLogFilePlayback",
// code 1, naming the line; nothing of the file is played then.
//
// Playback runs once, on the schedule given: its own, so it plays whatever the engine's schedule
// does (that one fires only while authenticated and in the foreground). The sensor keeps its
// pending entries in date order and has only the first of them on the schedule; when that task
// runs it plays every entry that has come due and puts the next one on the schedule, so a day of
// entries costs per entry what an hour does. Entries play on the schedule's fired-task queue, in
// date order (equal dates in the order they were scheduled). `mutex_` guards the pending entries.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "legacy/engine/QLPLogFilePlayback.hpp"
#include "legacy/rules/schedule/QLTaskSchedule.hpp"
#include "platform/Clock.hpp"
#include "platform/Date.hpp"
#include "platform/Error.hpp"

namespace zanthe {

inline constexpr const char* kQLLogFilePlaybackErrorDomain = "QLLogFilePlayback";
inline constexpr int kQLLogFilePlaybackMalformedEntry = 1;

// The playback error for line `line` (1-based).
Error QLLogFilePlaybackError(std::size_t line, std::string_view why);

// Calls `read` with the line number, the offset and the object of each entry of `type`, in file
// order; the first error (of the framing or of `read`) ends the reading.
std::expected<void, Error> QLForEachSensorLogFileEntry(
    std::string_view text, std::string_view type,
    const std::function<std::expected<void, Error>(std::size_t line, long long msOffset,
                                                   const nlohmann::json& entry)>& read);

class QLAbstractAndroidLogFileSensor
    : public QLPLogFilePlayback,
      public std::enable_shared_from_this<QLAbstractAndroidLogFileSensor> {
 public:
  ~QLAbstractAndroidLogFileSensor() override;
  QLAbstractAndroidLogFileSensor(const QLAbstractAndroidLogFileSensor&) = delete;
  QLAbstractAndroidLogFileSensor& operator=(const QLAbstractAndroidLogFileSensor&) = delete;

  std::size_t pendingEntryCount() const override;
  // Cancels what has not played.
  void stopPlayback() override;

 protected:
  // `clock` must outlive the sensor; `taskName` names the scheduled tasks.
  QLAbstractAndroidLogFileSensor(std::shared_ptr<QLTaskSchedule> schedule, const Clock& clock,
                                 std::string taskName);

  // Schedules `play` for `msOffset` ms after `start`; it runs with its play time, after the
  // entry has left the pending set, unless playback stopped or the sensor is gone.
  void scheduleEntry(Date start, long long msOffset, std::function<void(Date at)> play);
  const Clock& clock() const { return clock_; }

 private:
  // Plays the entries that have come due and puts the next one on the schedule.
  void playDueEntries();
  // REQUIRES: mutex_ held. Puts the first pending entry on the schedule unless it is there.
  void scheduleFirstEntry();

  const std::shared_ptr<QLTaskSchedule> schedule_;
  const Clock& clock_;
  const std::string taskName_;
  mutable std::mutex mutex_;  // guards the members below
  // By play time, equal times in the order of scheduling. A log's entries come in time order,
  // so scheduling one appends it and playing one takes it from the front.
  std::deque<std::pair<Date, std::function<void(Date at)>>> pending_;
  // The task standing for the first pending entry, and that entry's time.
  QLTaskToken scheduled_;
  Date scheduledAt_;
};

}  // namespace zanthe
