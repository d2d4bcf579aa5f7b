// InMemoryEnvelopeStore: an EnvelopeStore that keeps one retry count per trigger chain in memory
// and records every operation, for tests of the event API client. Completions run inline.
//
//   auto store = std::make_shared<InMemoryEnvelopeStore>();
//   store->storedRetryCount("chain-1");  store->operations();  // {"insert 0", "insert 1",
//   "remove"}
//
// Failures can be switched on for inserts (from the n-th on) and for removals. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "network/EnvelopeStore.hpp"

namespace zanthe {

class InMemoryEnvelopeStore final : public EnvelopeStore {
 public:
  void insert(std::shared_ptr<const Envelope> envelope, Completion completion) override;
  void remove(std::shared_ptr<const Envelope> envelope, Completion completion) override;

  std::optional<std::int16_t> storedRetryCount(const std::string& triggerChainId) const;
  std::size_t storedCount() const;
  // "insert <retry count>" or "remove", in order.
  std::vector<std::string> operations() const;

  // Inserts fail from the `index`-th insert (0-based) on.
  void failInsertsFrom(std::size_t index);
  void setRemoveFails(bool fails);

 private:
  mutable std::mutex mutex_;  // guards the members below
  std::map<std::string, std::int16_t> stored_;
  std::vector<std::string> operations_;
  std::size_t inserts_ = 0;
  std::optional<std::size_t> failInsertsFrom_;
  bool removeFails_ = false;
};

}  // namespace zanthe
