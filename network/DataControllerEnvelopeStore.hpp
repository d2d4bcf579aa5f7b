// DataControllerEnvelopeStore: keeps notification envelopes in the data controller's store while
// the event API client delivers them: an attempt's copy re-stores the row of its chain and type
// with the copy's retry count; removing deletes that row.
//
//   VeltrixAPI client(endpoint, {.dataController = std::make_shared<DataControllerEnvelopeStore>(
//                                    DataController::instance())});
//
// An envelope of another kind fails its operation. Completions run on the store's queue.
#pragma once

#include "network/EnvelopeStore.hpp"
#include "persistence/DataController.hpp"

namespace zanthe {

class DataControllerEnvelopeStore final : public EnvelopeStore {
 public:
  // REQUIRES: `store` outlives this object and its pending completions.
  explicit DataControllerEnvelopeStore(DataController& store) : store_(store) {}

  void insert(std::shared_ptr<const Envelope> envelope, Completion completion) override;
  void remove(std::shared_ptr<const Envelope> envelope, Completion completion) override;

 private:
  DataController& store_;
};

}  // namespace zanthe
