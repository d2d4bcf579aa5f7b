// QLPScheduleBuilder: fills a task schedule with the work of one period and hands back the tokens,
// which the caller keeps to cancel that work when the period is replaced.
//
//   auto tokens = builder.populateSchedule(*schedule, *period);
#pragma once

#include <vector>

#include "legacy/rules/ranges/QLTemporalRanges.hpp"
#include "legacy/rules/schedule/QLTaskSchedule.hpp"

namespace zanthe {

class QLPScheduleBuilder {
 public:
  virtual ~QLPScheduleBuilder() = default;
  virtual std::vector<QLTaskToken> populateSchedule(QLTaskSchedule& schedule,
                                                    const QLDateRange& range) = 0;
};

}  // namespace zanthe
