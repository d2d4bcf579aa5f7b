// QLPLogFilePlayback: a sensor that plays entries of a recorded sensor log on a task schedule, as
// those who play it see it: how much is still to play, and stopping what has not played.
//
//   playback.pendingEntryCount();   // entries scheduled that have not played yet
//   playback.stopPlayback();        // cancels them; what played stays played
//
// Entries are put on the schedule by each sensor's own `scheduleSensorLogFileEntries`, which takes
// the entries of that sensor's type (locations, activities). Implementations say which thread
// plays the entries; both operations here may be called from any thread.
#pragma once

#include <cstddef>

namespace zanthe {

class QLPLogFilePlayback {
 public:
  virtual ~QLPLogFilePlayback() = default;

  virtual std::size_t pendingEntryCount() const = 0;
  virtual void stopPlayback() = 0;
};

}  // namespace zanthe
