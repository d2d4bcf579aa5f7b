// ThreadSafeQueue<T>: a bounded first-in-first-out buffer shared between threads. When full, an
// append first drops the 128 oldest elements at once.
//
//   ThreadSafeQueue<Event> pending("com.qlzanthe.QLZantheSDK.eventQueue",
//   QualityOfService::background); pending.append(event);  auto batch = pending.first(25);
//   pending.removeFirst(batch.size());
//
// Capacity is max(bufferSize, 256). Reads (`count`, `first`, `last`) run side by side; writes
// (`append`, `removeFirst`, `removeAll`) run alone. Every call returns when its work is done, so a
// read after a write on the same thread sees the write. The buffer is guarded by a shared mutex;
// `bufferSize` is an atomic that any thread may change, taking effect at the next append. No
// caller code runs while the buffer is held: elements are only copied in and out.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "platform/GlobalQueue.hpp"

namespace zanthe {

template <class T>
class ThreadSafeQueue {
 public:
  static constexpr std::int64_t kDefaultBufferSize = 8192;
  static constexpr std::int64_t kMinBufferSize = 256;
  // Elements dropped from the front by an append into a full buffer.
  static constexpr std::int64_t kOverflowDrop = 128;

  // `label` and `qos` name the queue in diagnostics; they order nothing.
  explicit ThreadSafeQueue(std::string label, std::int64_t bufferSize = kDefaultBufferSize)
      : ThreadSafeQueue(std::move(label), QualityOfService::defaultQos, bufferSize) {}
  ThreadSafeQueue(std::string label, QualityOfService qos,
                  std::int64_t bufferSize = kDefaultBufferSize)
      : label_(std::move(label)), qos_(qos), bufferSize_(bufferSize) {}

  ThreadSafeQueue(const ThreadSafeQueue&) = delete;
  ThreadSafeQueue& operator=(const ThreadSafeQueue&) = delete;

  const std::string& label() const { return label_; }
  QualityOfService qos() const { return qos_; }

  std::int64_t bufferSize() const { return bufferSize_.load(); }
  void setBufferSize(std::int64_t size) { bufferSize_.store(size); }

  std::int64_t count() const {
    std::shared_lock lock(mutex_);
    return static_cast<std::int64_t>(objects_.size());
  }

  // The `n` oldest elements, oldest first; all when fewer are held; none when n <= 0.
  std::vector<T> first(std::int64_t n) const {
    if (n <= 0) return {};
    std::shared_lock lock(mutex_);
    const auto k = std::min<std::size_t>(objects_.size(), static_cast<std::uint64_t>(n));
    return std::vector<T>(objects_.begin(), objects_.begin() + static_cast<std::ptrdiff_t>(k));
  }

  std::optional<T> last() const {
    std::shared_lock lock(mutex_);
    if (objects_.empty()) return std::nullopt;
    return objects_.back();
  }

  void append(T element) {
    std::unique_lock lock(mutex_);
    const std::int64_t capacity = std::max(bufferSize_.load(), kMinBufferSize);
    if (static_cast<std::int64_t>(objects_.size()) >= capacity) {
      objects_.erase(objects_.begin(), objects_.begin() + kOverflowDrop);
    }
    objects_.push_back(std::move(element));
  }

  // Removes the `n` oldest elements, or all when fewer are held; nothing when n <= 0.
  void removeFirst(std::int64_t n) {
    if (n <= 0) return;
    std::unique_lock lock(mutex_);
    const auto k = std::min<std::size_t>(objects_.size(), static_cast<std::uint64_t>(n));
    objects_.erase(objects_.begin(), objects_.begin() + static_cast<std::ptrdiff_t>(k));
  }

  // Empties the buffer and gives its storage back.
  void removeAll() {
    std::unique_lock lock(mutex_);
    std::deque<T>().swap(objects_);
  }

 private:
  const std::string label_;
  const QualityOfService qos_;
  std::atomic<std::int64_t> bufferSize_;
  mutable std::shared_mutex mutex_;  // guards objects_
  std::deque<T> objects_;            // front is the oldest
};

}  // namespace zanthe
