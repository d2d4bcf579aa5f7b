// EnvelopeStore: where the event API client keeps an envelope while it is being delivered, so a
// restart can post it again. The store holds one record per trigger chain: inserting an attempt's
// copy re-stores that record with the copy's retry count; removing deletes it.
//
//   store->insert(envelope, [](std::expected<void, Error> done) { ... });
//
// Completions run exactly once, on the store's own thread or queue.
#pragma once

#include <expected>
#include <functional>
#include <memory>

#include "network/Envelope.hpp"
#include "platform/Error.hpp"

namespace zanthe {

class EnvelopeStore {
 public:
  using Completion = std::function<void(std::expected<void, Error>)>;

  virtual ~EnvelopeStore() = default;

  virtual void insert(std::shared_ptr<const Envelope> envelope, Completion completion) = 0;
  virtual void remove(std::shared_ptr<const Envelope> envelope, Completion completion) = 0;
};

}  // namespace zanthe
