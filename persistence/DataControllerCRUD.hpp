// DataControllerCRUD: the five record operations through which components hold a data
// controller, so that the in-memory one can take the SQLite one's place.
//
//   controller.insert(pendingEvent, [](std::expected<void, Error> r) { ... });
//   fetch<MOPendingEvent>(controller, "PendingEvent", std::nullopt, [](auto rows) { ... });
//
// Every completion is called exactly once, with success or with the error. Which thread calls it
// is the implementation's to say.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/objectstore/Persistable.hpp"
#include "platform/Error.hpp"
#include "platform/objectstore/ManagedObject.hpp"
#include "platform/objectstore/Predicate.hpp"

namespace zanthe {

using RecordList = std::vector<std::shared_ptr<const Persistable>>;
using RecordCompletion = std::function<void(std::expected<void, Error>)>;
// A fetched item: a stored row (the SQLite controller) or a held record (the in-memory one).
using FetchedItem =
    std::variant<std::shared_ptr<ManagedObject>, std::shared_ptr<const Persistable>>;
using FetchedItems = std::vector<FetchedItem>;
using FetchItemsCompletion = std::function<void(std::expected<FetchedItems, Error>)>;

class DataControllerCRUD {
 public:
  virtual ~DataControllerCRUD() = default;

  virtual void insert(std::shared_ptr<const Persistable> object, RecordCompletion completion) = 0;
  virtual void insert(RecordList objects, RecordCompletion completion) = 0;
  // The items of the entity that match the predicate (all of them when absent).
  virtual void fetchItems(std::string entityName, std::optional<Predicate> predicate,
                          FetchItemsCompletion completion) = 0;
  virtual void remove(std::shared_ptr<const Persistable> object, RecordCompletion completion) = 0;
  virtual void remove(RecordList objects, RecordCompletion completion) = 0;
};

// The fetched items as T (a row class or a record type); an empty list when any one is not a T.
template <class T>
std::vector<std::shared_ptr<T>> itemsAs(const FetchedItems& items) {
  std::vector<std::shared_ptr<T>> typed;
  for (const FetchedItem& item : items) {
    std::shared_ptr<T> cast;
    if constexpr (std::is_base_of_v<ManagedObject, T>) {
      if (const auto* row = std::get_if<std::shared_ptr<ManagedObject>>(&item)) {
        cast = std::dynamic_pointer_cast<T>(*row);
      }
    } else if constexpr (std::is_base_of_v<Persistable, T> && std::is_const_v<T>) {
      if (const auto* record = std::get_if<std::shared_ptr<const Persistable>>(&item)) {
        cast = std::dynamic_pointer_cast<T>(*record);
      }
    }
    if (!cast) return {};
    typed.push_back(std::move(cast));
  }
  return typed;
}

template <class T>
void fetch(DataControllerCRUD& controller, std::string entityName,
           std::optional<Predicate> predicate,
           std::function<void(std::expected<std::vector<std::shared_ptr<T>>, Error>)> completion) {
  controller.fetchItems(std::move(entityName), std::move(predicate),
                        [completion = std::move(completion)](std::expected<FetchedItems, Error> r) {
                          if (!r) {
                            completion(std::unexpected(std::move(r.error())));
                          } else {
                            completion(itemsAs<T>(*r));
                          }
                        });
}

}  // namespace zanthe
