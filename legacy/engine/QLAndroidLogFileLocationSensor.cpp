#include "legacy/engine/QLAndroidLogFileLocationSensor.hpp"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "legacy/engine/QLJsonFiniteNumber.hpp"

namespace zanthe {

namespace {

Error malformed(std::size_t line, std::string_view why) {
  return Error{QLAndroidLocationSensorLogEntry::kErrorDomain,
               QLAndroidLocationSensorLogEntry::kErrorMalformedEntry,
               fmt::format("Log file line {}: {}", line, why)};
}

}  // namespace

std::expected<std::vector<QLAndroidLocationSensorLogEntry>, Error>
QLAndroidLocationSensorLogEntry::parseLogFile(std::string_view text) {
  std::vector<QLAndroidLocationSensorLogEntry> entries;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++lineNumber;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const auto entry = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!entry.is_object()) return std::unexpected(malformed(lineNumber, "not a JSON object"));
    const auto offset = entry.find("msOffset");
    if (offset == entry.end() || !offset->is_number_integer() || offset->get<long long>() < 0) {
      return std::unexpected(malformed(lineNumber, "msOffset is not a whole number of 0 or more"));
    }
    const auto type = entry.find("type");
    if (type == entry.end() || !type->is_string()) {
      return std::unexpected(malformed(lineNumber, "type is missing"));
    }
    if (type->get<std::string>() != "location") continue;
    const auto latitude = QLJsonFiniteNumber(entry, "latitude");
    const auto longitude = QLJsonFiniteNumber(entry, "longitude");
    const auto accuracy = QLJsonFiniteNumber(entry, "accuracy");
    if (!latitude || std::abs(*latitude) > 90 || !longitude || std::abs(*longitude) > 180) {
      return std::unexpected(malformed(lineNumber, "coordinate missing or out of range"));
    }
    if (!accuracy || *accuracy < 0) {
      return std::unexpected(malformed(lineNumber, "accuracy missing or negative"));
    }
    Location fix{.coordinate = {*latitude, *longitude}, .horizontalAccuracy = *accuracy};
    if (auto altitude = QLJsonFiniteNumber(entry, "altitude")) {
      fix.altitude = *altitude;
      fix.verticalAccuracy = 0;
    }
    if (auto speed = QLJsonFiniteNumber(entry, "speed"); speed && *speed >= 0) fix.speed = *speed;
    if (auto bearing = QLJsonFiniteNumber(entry, "bearing"); bearing && *bearing >= 0)
      fix.course = *bearing;
    entries.push_back({offset->get<long long>(), fix});
  }
  return entries;
}

std::shared_ptr<QLAndroidLogFileLocationSensor> QLAndroidLogFileLocationSensor::create(
    std::shared_ptr<QLTaskSchedule> schedule, const Clock& clock) {
  return std::shared_ptr<QLAndroidLogFileLocationSensor>(
      new QLAndroidLogFileLocationSensor(std::move(schedule), clock));
}

QLAndroidLogFileLocationSensor::QLAndroidLogFileLocationSensor(
    std::shared_ptr<QLTaskSchedule> schedule, const Clock& clock)
    : schedule_(std::move(schedule)), clock_(clock) {}

QLAndroidLogFileLocationSensor::~QLAndroidLogFileLocationSensor() {
  stopPlayback();
}

void QLAndroidLogFileLocationSensor::scheduleSensorLogFileEntries(
    const std::vector<QLAndroidLocationSensorLogEntry>& entries) {
  const Date start = clock_.now();
  std::weak_ptr<QLAndroidLogFileLocationSensor> weak = weak_from_this();
  for (const auto& entry : entries) {
    const Date at = start.adding(static_cast<double>(entry.msOffset) / 1000.0);
    Location fix = entry.location;
    fix.timestamp = at;
    std::lock_guard lock(mutex_);
    const std::size_t id = nextId_++;
    auto token = schedule_->scheduleTask(
        [weak, id, fix] {
          if (auto self = weak.lock()) self->play(id, fix);
        },
        at, "Log file location");
    pending_.emplace_back(id, std::move(token));
  }
}

void QLAndroidLogFileLocationSensor::play(std::size_t id, const Location& fix) {
  {
    std::lock_guard lock(mutex_);
    std::erase_if(pending_, [id](const auto& p) { return p.first == id; });
  }
  location_.set(fix);
}

std::size_t QLAndroidLogFileLocationSensor::pendingEntryCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

void QLAndroidLogFileLocationSensor::stopPlayback() {
  std::vector<std::pair<std::size_t, QLTaskToken>> pending;
  {
    std::lock_guard lock(mutex_);
    pending.swap(pending_);
  }
  for (const auto& [id, token] : pending) schedule_->cancelTask(token);
}

}  // namespace zanthe
