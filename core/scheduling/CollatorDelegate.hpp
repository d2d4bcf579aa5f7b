// CollatorDelegate: receives a Collator's batches for delivery and tells it whether they got
// through.
//
//   void collatorShouldFlush(const std::vector<Event>& batch, Completion done) override {
//     upload(batch).then([done](bool ok) { done(ok); });
//   }
#pragma once

#include <functional>
#include <vector>

namespace zanthe {

template <class T>
class CollatorDelegate {
 public:
  using Completion = std::function<void(bool success)>;

  virtual ~CollatorDelegate() = default;

  // `objects` are copies of the oldest pending objects, oldest first; they stay queued until
  // `completion(true)`. Call `completion` once, from any thread, possibly before returning: true
  // when the batch was delivered, false when it was not. A batch whose completion does not come
  // within the collator's completion timeout counts as failed and is offered again.
  virtual void collatorShouldFlush(const std::vector<T>& objects, Completion completion) = 0;

  // Told after a delivered batch has left the queue (always with true), before the collator takes
  // the next batch; must not flush the same collator synchronously.
  virtual void collatorDidFlushObjects(bool success) = 0;
};

}  // namespace zanthe
