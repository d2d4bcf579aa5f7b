// DiskQueue: a persistent first-in, first-out queue of codable records with a soft size cap, one
// JSON file per element in caches/"queues"/<name>. Elements are read and dropped in batches from
// the oldest end; when appends push the queue beyond `maxSize`, the oldest elements are deleted
// `trimDelay` seconds after the last such append.
//
//   auto queue = DiskQueue<LogRecord>::create("telemetry").value();
//   queue->append(record);
//   auto batch = queue->last(50);  send(batch);  queue->removeLast(50);
//
// Files are named by the microseconds since 2001-01-01 at the append (0 for a clock set before
// then), strictly increasing within the queue (two appends in one microsecond get different
// names, and a clock set back never puts a new element before older ones), and are ordered by
// that number, so "10.json" comes after "9.json". A numbered name beyond what the queue writes
// (negative, or above kMaximumSequence) is no element: it is logged once when the queue opens and
// never read, counted or removed, so it can neither reorder the queue nor overflow the next
// number. Opening the queue removes the temporary files that writes of an earlier process left.
// `removeLast(n)` drops exactly the elements the latest `last(n)` returned (or, without one, the n
// oldest), so an element that was never handed on is never dropped with a batch. Hidden files are
// never read, counted or removed.
//
// Thread-safe: one mutex guards the files, the count and the settings for the whole of each
// operation; the trim timer is made through Scheduler::current() and invalidated outside it.
// The pending trim refers to the queue weakly: destroying the queue cancels it.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/scheduling/Scheduled.hpp"
#include "core/scheduling/Scheduler.hpp"
#include "core/support/storage/DiskUtil.hpp"
#include "platform/Clock.hpp"
#include "platform/Error.hpp"

namespace zanthe {

namespace internal {

class DiskQueueFiles {
 public:
  static constexpr std::string_view kFolderName = "queues";
  static constexpr std::string_view kFileExtension = ".json";

  // The largest number the queue names a file by: microseconds some 146 000 years after 2001,
  // far below the int64 limit. An append that would need a larger one is refused.
  static constexpr std::int64_t kMaximumSequence = std::int64_t{1} << 62;

  // The element files in queue order: by the number of their names, then names that are no
  // number, as text. Numbered names out of the queue's range are left out.
  static std::vector<std::filesystem::path> list(const std::filesystem::path& directory);
  // The number a file is named by, if its name is "<integer>.json".
  static std::optional<std::int64_t> sequenceOf(const std::filesystem::path& file);
  static bool inRange(std::int64_t sequence) {
    return sequence >= 0 && sequence <= kMaximumSequence;
  }
  // Microseconds since 2001-01-01 at `now`, truncated toward zero, within [0, kMaximumSequence].
  static std::int64_t microseconds(Date now);
  static std::string fileName(std::int64_t sequence);
  // One warning for each numbered name out of range.
  static void warnOfOutOfRangeNames(const std::filesystem::path& directory);
  static void warnOfNoNumberLeft(const std::filesystem::path& directory);
};

}  // namespace internal

template <class T>
class DiskQueue : public std::enable_shared_from_this<DiskQueue<T>> {
  struct Token {};

 public:
  static constexpr double kDefaultTrimDelay = 5.0;
  static constexpr std::int64_t kDefaultMaxSize = 200;

  // Fails with the caches-directory error, the file system's error, or for a name that is not
  // one plain path component. `clock` names the files.
  // REQUIRES: `clock` outlives the queue.
  static std::expected<std::shared_ptr<DiskQueue>, Error> create(
      std::string_view name, const Clock& clock = Clock::system()) {
    auto directory = DiskUtil::createStorageDirectory(internal::DiskQueueFiles::kFolderName, name);
    if (!directory) return std::unexpected(std::move(directory.error()));
    return std::make_shared<DiskQueue>(Token{}, std::move(*directory), clock);
  }

  DiskQueue(Token, std::filesystem::path path, const Clock& clock)
      : path_(std::move(path)), clock_(&clock) {
    std::lock_guard lock(mutex_);
    DiskUtil::removeAbandonedTemporaries(path_);
    internal::DiskQueueFiles::warnOfOutOfRangeNames(path_);
    const auto files = internal::DiskQueueFiles::list(path_);
    count_ = static_cast<std::int64_t>(files.size());
    for (const auto& file : files) {
      if (auto sequence = internal::DiskQueueFiles::sequenceOf(file)) {
        lastSequence_ = std::max(lastSequence_.value_or(*sequence), *sequence);
      }
    }
  }
  DiskQueue(const DiskQueue&) = delete;
  DiskQueue& operator=(const DiskQueue&) = delete;
  ~DiskQueue() {
    if (trimTimer_) trimTimer_->invalidate();
  }

  // Writes the element as the newest; `count` grows only when the write succeeded (it is refused,
  // with a warning, when an element already bears the largest number). Then
  // reschedules the trim: cancelled, and started anew when the queue is above its cap.
  void append(const T& element) {
    bool over = false;
    {
      std::lock_guard lock(mutex_);
      const std::int64_t sequence = nextSequenceNumber();
      if (!internal::DiskQueueFiles::inRange(sequence)) {
        internal::DiskQueueFiles::warnOfNoNumberLeft(path_);
      } else if (DiskUtil::writeToDisk(path_ / internal::DiskQueueFiles::fileName(sequence),
                                       element)) {
        lastSequence_ = sequence;
        ++count_;
      }
      over = maxSize_ > 0 && count_ > maxSize_;
    }
    setNeedsTrimming(over);
  }

  // Up to n elements, the oldest first. A file that does not decode is deleted and the next one
  // is taken in its place. Sets `count` from the directory.
  std::vector<T> last(std::int64_t n) {
    if (n <= 0) return {};
    std::lock_guard lock(mutex_);
    const auto files = internal::DiskQueueFiles::list(path_);
    std::vector<T> values;
    std::vector<std::filesystem::path> batch;
    std::int64_t gone = 0;
    for (const auto& file : files) {
      if (static_cast<std::int64_t>(values.size()) == n) break;
      if (auto value = DiskUtil::readFromDisk<T>(file)) {
        values.push_back(std::move(*value));
        batch.push_back(file);
      } else if (std::error_code ec; !std::filesystem::exists(file, ec) && !ec) {
        ++gone;  // deleted as damaged; an entry that cannot be looked at stays counted
      }
    }
    count_ = static_cast<std::int64_t>(files.size()) - gone;
    lastBatch_ = std::move(batch);
    return values;
  }

  // Drops the first n elements that the latest `last` returned and no `removeLast` dropped yet
  // (nothing when that `last` returned nothing); once the batch is used up, or without one, the n
  // oldest elements. Sets `count` from the directory.
  void removeLast(std::int64_t n) {
    if (n <= 0) return;
    std::lock_guard lock(mutex_);
    std::vector<std::filesystem::path> doomed;
    if (lastBatch_) {
      auto& batch = *lastBatch_;
      const auto k = std::min<std::size_t>(static_cast<std::size_t>(n), batch.size());
      doomed.assign(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(k));
      batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(k));
      if (batch.empty()) lastBatch_.reset();
    } else {
      const auto files = internal::DiskQueueFiles::list(path_);
      const auto k = std::min<std::size_t>(static_cast<std::size_t>(n), files.size());
      doomed.assign(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(k));
    }
    for (const auto& file : doomed) DiskUtil::removeFromDisk(file);
    count_ = static_cast<std::int64_t>(internal::DiskQueueFiles::list(path_).size());
  }

  void removeAll() {
    std::lock_guard lock(mutex_);
    for (const auto& file : internal::DiskQueueFiles::list(path_)) DiskUtil::removeFromDisk(file);
    lastBatch_.reset();
    count_ = 0;
  }

  // Deletes the oldest elements beyond `maxSize` (all of them when `maxSize` is 0 or less).
  void trimToSize() {
    std::lock_guard lock(mutex_);
    const auto files = internal::DiskQueueFiles::list(path_);
    const auto size = static_cast<std::int64_t>(files.size());
    const std::int64_t excess = std::min(size, size - std::max<std::int64_t>(maxSize_, 0));
    if (excess <= 0) return;
    for (std::int64_t i = 0; i < excess; ++i)
      DiskUtil::removeFromDisk(files[static_cast<std::size_t>(i)]);
    count_ = size - excess;
  }

  // The number of elements as last known.
  std::int64_t count() const {
    std::lock_guard lock(mutex_);
    return count_;
  }
  void setCount(std::int64_t count) {
    std::lock_guard lock(mutex_);
    count_ = count;
  }
  // The cap in elements; 0 or less turns automatic trimming off.
  std::int64_t maxSize() const {
    std::lock_guard lock(mutex_);
    return maxSize_;
  }
  void setMaxSize(std::int64_t maxSize) {
    std::lock_guard lock(mutex_);
    maxSize_ = maxSize;
  }
  // Seconds between the last over-cap append and the trim.
  double trimDelay() const {
    std::lock_guard lock(mutex_);
    return trimDelay_;
  }
  void setTrimDelay(double seconds) {
    std::lock_guard lock(mutex_);
    trimDelay_ = seconds;
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  // Beyond kMaximumSequence when the numbers are used up. REQUIRES: mutex_ held.
  std::int64_t nextSequenceNumber() const {
    std::int64_t sequence = internal::DiskQueueFiles::microseconds(clock_->now());
    // lastSequence_ never exceeds kMaximumSequence, so this cannot overflow.
    if (lastSequence_ && sequence <= *lastSequence_) sequence = *lastSequence_ + 1;
    // Another queue object on the same folder may have taken the name. A name that cannot be
    // looked at ends the search; the write then reports what is wrong.
    std::error_code ec;
    while (internal::DiskQueueFiles::inRange(sequence) &&
           std::filesystem::exists(path_ / internal::DiskQueueFiles::fileName(sequence), ec)) {
      ++sequence;
    }
    return sequence;
  }

  void setNeedsTrimming(bool needsTrimming) {
    std::shared_ptr<Scheduled> previous;
    std::uint64_t generation = 0;
    double delay = 0;
    {
      std::lock_guard lock(mutex_);
      previous = std::move(trimTimer_);
      generation = ++trimGeneration_;
      delay = trimDelay_;
    }
    if (previous) previous->invalidate();
    if (!needsTrimming) return;
    std::weak_ptr<DiskQueue> weak = this->weak_from_this();
    auto timer = Scheduler::current()->scheduledTimer(delay, false, [weak] {
      if (auto queue = weak.lock()) queue->trimToSize();
    });
    std::lock_guard lock(mutex_);
    if (generation == trimGeneration_) {
      trimTimer_ = std::move(timer);
    } else {
      timer->invalidate();  // a later append has rescheduled meanwhile
    }
  }

  const std::filesystem::path path_;
  const Clock* const clock_;
  mutable std::mutex mutex_;
  std::int64_t count_ = 0;
  std::int64_t maxSize_ = kDefaultMaxSize;
  double trimDelay_ = kDefaultTrimDelay;
  std::optional<std::int64_t> lastSequence_;
  // What the latest `last` returned and no `removeLast` dropped yet; an empty batch (nothing was
  // returned) still counts, so the following `removeLast` drops nothing.
  std::optional<std::vector<std::filesystem::path>> lastBatch_;
  std::shared_ptr<Scheduled> trimTimer_;
  std::uint64_t trimGeneration_ = 0;
};

}  // namespace zanthe
