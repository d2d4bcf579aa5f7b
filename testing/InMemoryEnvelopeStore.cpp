/*
 * Keeps the latest retry count per trigger chain and answers each insert or removal through its
 * completion before returning. Both calls decide the outcome and change the state under the mutex,
 * then report after releasing it. Failed calls leave the stored counts and the operation log
 * untouched.
 */
#include "testing/InMemoryEnvelopeStore.hpp"

namespace zanthe {

void InMemoryEnvelopeStore::insert(std::shared_ptr<const Envelope> envelope,
                                   Completion completion) {
  bool fails = false;
  {
    std::lock_guard lock(mutex_);
    // Failed inserts count too, so failures persist: after failInsertsFrom(1) on a new store,
    // insert 0 succeeds and inserts 1, 2 and later fail.
    fails = failInsertsFrom_ && inserts_ >= *failInsertsFrom_;
    ++inserts_;
    if (!fails) {
      stored_[envelope->triggerChainId()] = envelope->retryCount();
      operations_.push_back("insert " + std::to_string(envelope->retryCount()));
    }
  }
  // Runs outside the lock so that a completion may call back into this store without blocking on
  // mutex_.
  if (fails) {
    completion(std::unexpected(Error{"InMemoryEnvelopeStore", 1, "The insert failed."}));
  } else {
    completion({});
  }
}

void InMemoryEnvelopeStore::remove(std::shared_ptr<const Envelope> envelope,
                                   Completion completion) {
  bool fails = false;
  {
    std::lock_guard lock(mutex_);
    fails = removeFails_;
    if (!fails) {
      stored_.erase(envelope->triggerChainId());
      // Logged even when the chain had no stored count.
      operations_.push_back("remove");
    }
  }
  if (fails) {
    completion(std::unexpected(Error{"InMemoryEnvelopeStore", 2, "The removal failed."}));
  } else {
    completion({});
  }
}

std::optional<std::int16_t> InMemoryEnvelopeStore::storedRetryCount(
    const std::string& triggerChainId) const {
  std::lock_guard lock(mutex_);
  auto found = stored_.find(triggerChainId);
  if (found == stored_.end()) return std::nullopt;
  return found->second;
}

std::size_t InMemoryEnvelopeStore::storedCount() const {
  std::lock_guard lock(mutex_);
  return stored_.size();
}

std::vector<std::string> InMemoryEnvelopeStore::operations() const {
  std::lock_guard lock(mutex_);
  return operations_;
}

void InMemoryEnvelopeStore::failInsertsFrom(std::size_t index) {
  std::lock_guard lock(mutex_);
  failInsertsFrom_ = index;
}

void InMemoryEnvelopeStore::setRemoveFails(bool fails) {
  std::lock_guard lock(mutex_);
  removeFails_ = fails;
}

}  // namespace zanthe
