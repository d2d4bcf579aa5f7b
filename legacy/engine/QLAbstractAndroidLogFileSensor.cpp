#include "legacy/engine/QLAbstractAndroidLogFileSensor.hpp"

#include <fmt/format.h>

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
  std::weak_ptr<QLAbstractAndroidLogFileSensor> weak = weak_from_this();
  std::lock_guard lock(mutex_);
  const std::size_t id = nextId_++;
  auto token = schedule_->scheduleTask(
      [weak, id, at, play = std::move(play)] {
        const auto self = weak.lock();
        if (!self) return;
        {
          std::lock_guard lock(self->mutex_);
          std::erase_if(self->pending_, [id](const auto& p) { return p.first == id; });
        }
        play(at);
      },
      at, taskName_);
  pending_.emplace_back(id, std::move(token));
}

std::size_t QLAbstractAndroidLogFileSensor::pendingEntryCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

void QLAbstractAndroidLogFileSensor::stopPlayback() {
  std::vector<std::pair<std::size_t, QLTaskToken>> pending;
  {
    std::lock_guard lock(mutex_);
    pending.swap(pending_);
  }
  for (const auto& [id, token] : pending) schedule_->cancelTask(token);
}

}  // namespace zanthe
