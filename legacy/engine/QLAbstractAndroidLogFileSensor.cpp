#include "legacy/engine/QLAbstractAndroidLogFileSensor.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace zanthe {

Error QLLogFilePlaybackError(std::size_t line, std::string_view why) {
  return Error{kQLLogFilePlaybackErrorDomain, kQLLogFilePlaybackMalformedEntry,
               fmt::format("Log file line {}: {}", line, why)};
}

std::expected<void, Error> QLForEachSensorLogFileEntry(
    std::string_view text, std::string_view type,
    const std::function<std::expected<void, Error>(std::size_t line, long long msOffset,
                                                   const nlohmann::json& entry)>& read) {
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const auto entry = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!entry.is_object()) {
      return std::unexpected(QLLogFilePlaybackError(lineNumber, "not a JSON object"));
    }
    const auto offset = entry.find("msOffset");
    if (offset == entry.end() || !offset->is_number_integer() || offset->get<long long>() < 0) {
      return std::unexpected(
          QLLogFilePlaybackError(lineNumber, "msOffset is not a whole number of 0 or more"));
    }
    const auto entryType = entry.find("type");
    if (entryType == entry.end() || !entryType->is_string()) {
      return std::unexpected(QLLogFilePlaybackError(lineNumber, "type is missing"));
    }
    if (entryType->get<std::string>() != type) continue;
    if (auto read_ = read(lineNumber, offset->get<long long>(), entry); !read_) return read_;
  }
  return {};
}

QLAbstractAndroidLogFileSensor::QLAbstractAndroidLogFileSensor(
    std::shared_ptr<QLTaskSchedule> schedule, const Clock& clock, std::string taskName)
    : schedule_(std::move(schedule)), clock_(clock), taskName_(std::move(taskName)) {}

QLAbstractAndroidLogFileSensor::~QLAbstractAndroidLogFileSensor() {
  stopPlayback();
}

void QLAbstractAndroidLogFileSensor::scheduleEntry(Date start, long long msOffset,
                                                   std::function<void(Date at)> play) {
  const Date at = start.adding(static_cast<double>(msOffset) / 1000.0);
  QLTaskToken replaced;
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty() || !(at < pending_.back().first)) {
      pending_.emplace_back(at, std::move(play));
    } else {
      const auto place = std::upper_bound(
          pending_.begin(), pending_.end(), at,
          [](const Date& date, const auto& entry) { return date < entry.first; });
      pending_.emplace(place, at, std::move(play));
    }
    if (scheduled_ && at < scheduledAt_) replaced = std::exchange(scheduled_, nullptr);
    scheduleFirstEntry();
  }
  if (replaced) schedule_->cancelTask(replaced);
}

void QLAbstractAndroidLogFileSensor::scheduleFirstEntry() {
  if (scheduled_ || pending_.empty()) return;
  scheduledAt_ = pending_.front().first;
  std::weak_ptr<QLAbstractAndroidLogFileSensor> weak = weak_from_this();
  scheduled_ = schedule_->scheduleTask(
      [weak] {
        if (const auto self = weak.lock()) self->playDueEntries();
      },
      scheduledAt_, taskName_);
}

void QLAbstractAndroidLogFileSensor::playDueEntries() {
  std::vector<std::pair<Date, std::function<void(Date at)>>> due;
  {
    std::lock_guard lock(mutex_);
    scheduled_.reset();
    // The task runs once its entry's time has come; every other entry due by then plays with it.
    const Date now = std::max(clock_.now(), scheduledAt_);
    while (!pending_.empty() && !(now < pending_.front().first)) {
      due.push_back(std::move(pending_.front()));
      pending_.pop_front();
    }
    scheduleFirstEntry();
  }
  for (auto& [at, play] : due) play(at);
}

std::size_t QLAbstractAndroidLogFileSensor::pendingEntryCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

void QLAbstractAndroidLogFileSensor::stopPlayback() {
  QLTaskToken scheduled;
  {
    std::lock_guard lock(mutex_);
    pending_.clear();
    scheduled = std::exchange(scheduled_, nullptr);
  }
  if (scheduled) schedule_->cancelTask(scheduled);
}

}  // namespace zanthe
