// Fetch helpers over an ObjectContext: fetch a record's objects with typed results, insert a
// record's object, and run several fetch requests in one asynchronous step.
//
//   auto rows = fetchObject<ZoneInfoObject>(record, context, Predicate::equal("zoneId", id));
//   performFetchRequests<PendingEventObject>(context, {stale}, [](auto result) { ... });
//
// `fetchObject` and `insertManagable` touch the context directly and so run on its queue (inside a
// `perform`); `performFetchRequests` may be called from any thread and moves there itself.
#pragma once

#include <concepts>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/logging/Logger.hpp"
#include "core/objectstore/Persistable.hpp"
#include "platform/Error.hpp"
#include "platform/objectstore/ObjectContext.hpp"

namespace zanthe {

inline constexpr std::string_view kManagedObjectLogScope = "NSManagedObjectContext";
inline constexpr std::string_view kFailedToFetchMessage = "Failed to fetch managed objects";
inline constexpr std::string_view kFailedToDeleteMessage = "Failed to delete managed objects";
inline constexpr std::string_view kFailedToSaveMessage = "Failed to save managed object";

// The process-wide logger of object-context operations (scope "NSManagedObjectContext").
Logger& managedObjectLogger();

namespace internal {

// Every object cast to T, or nothing when any one is not a T.
template <class T>
std::optional<std::vector<std::shared_ptr<T>>> castAll(
    const std::vector<std::shared_ptr<ManagedObject>>& objects) {
  std::vector<std::shared_ptr<T>> typed;
  typed.reserve(objects.size());
  for (const auto& object : objects) {
    auto cast = std::dynamic_pointer_cast<T>(object);
    if (!cast) return std::nullopt;
    typed.push_back(std::move(cast));
  }
  return typed;
}

}  // namespace internal

// The objects of the record's entity that match `predicate` (all of them when absent), in the
// store's order, as T. Empty when the fetch fails (the error is not reported) or when any object
// is not a T.
// REQUIRES: called on the context's queue.
template <class T>
std::vector<std::shared_ptr<T>> fetchObject(const Persistable& record, ObjectContext& context,
                                            std::optional<Predicate> predicate,
                                            bool returnsObjectsAsFaults = true) {
  FetchRequest request{.entityName = record.entityName(),
                       .predicate = std::move(predicate),
                       .returnsObjectsAsFaults = returnsObjectsAsFaults};
  auto objects = context.execute(request);
  if (!objects) return {};
  return internal::castAll<T>(*objects).value_or(std::vector<std::shared_ptr<T>>{});
}

// Inserts the record's object into the context (an object the context holds already stays as it
// is). Does not save.
// REQUIRES: called on the context's queue.
void insertManagable(ObjectContext& context, const Persistable& record);

template <class T>
using FetchCompletion = std::function<void(std::expected<std::vector<std::shared_ptr<T>>, Error>)>;

// On the context's queue, executes the requests in order and calls `completion` there, always
// once, after this call has returned: with the objects of every request whose results are all T,
// in request order (a request with any other object contributes nothing); or, at the first
// failing request, with its error after logging "Failed to fetch managed objects" at critical
// level (the remaining requests are not executed).
template <class T>
void performFetchRequests(std::shared_ptr<ObjectContext> context,
                          std::vector<FetchRequest> requests, FetchCompletion<T> completion) {
  ObjectContext& target = *context;
  target.perform([context = std::move(context), requests = std::move(requests),
                  completion = std::move(completion)] {
    std::vector<std::shared_ptr<T>> all;
    for (const FetchRequest& request : requests) {
      auto objects = context->execute(request);
      if (!objects) {
        managedObjectLogger().critical(std::string(kFailedToFetchMessage), objects.error());
        completion(std::unexpected(std::move(objects.error())));
        return;
      }
      if (auto typed = internal::castAll<T>(*objects)) {
        all.insert(all.end(), std::make_move_iterator(typed->begin()),
                   std::make_move_iterator(typed->end()));
      }
    }
    completion(std::move(all));
  });
}

using SaveCompletion = std::function<void(std::expected<void, Error>)>;

// On the context's queue, deletes the objects in order and saves; calls `completion` there, always
// once: with success, or with the save error after logging "Failed to delete managed objects" at
// critical level.
void removeObjects(std::shared_ptr<ObjectContext> context,
                   std::vector<std::shared_ptr<ManagedObject>> objects, SaveCompletion completion);

// On the context's queue, saves when there are changes; calls `completion` there, always once:
// with success (also when there was nothing to save), or with the save error after logging "Failed
// to save managed object" at critical level.
void performSave(std::shared_ptr<ObjectContext> context, SaveCompletion completion);

// A row class that fills itself from a source object of the older layer.
template <class T, class Source>
concept ManagedObjectGenerator = std::derived_from<T, ManagedObject> &&
    requires(T& row, const Source& s) {
  {T::kEntityName};
  row.generate(s);
};

// Inserts a new row of T's entity into the context, lets it fill itself from `source`, then
// saves as `performSave` does. A context that cannot make the row completes with its error (logged
// as a failed save).
// REQUIRES: called on the context's queue.
template <class T, class Source>
requires ManagedObjectGenerator<T, Source>
void performInsert(std::shared_ptr<ObjectContext> context, const Source& source,
                   SaveCompletion completion) {
  auto object = context->insertNewObject(T::kEntityName);
  if (!object) {
    managedObjectLogger().critical(std::string(kFailedToSaveMessage), object.error());
    completion(std::unexpected(std::move(object.error())));
    return;
  }
  if (auto row = std::dynamic_pointer_cast<T>(*object)) row->generate(source);
  performSave(std::move(context), std::move(completion));
}

}  // namespace zanthe
