/*
 * Deleting and saving run as tasks on the context's queue and hand their outcome to a completion.
 * A failed save is logged before the caller hears of it.
 */
#include "core/objectstore/FetchHelpers.hpp"

#include "core/logging/LogFactory.hpp"

namespace zanthe {

Logger& managedObjectLogger() {
  // Made on first use, once even with several threads, then shared by later calls.
  static const std::shared_ptr<Logger> logger =
      LogFactory::create(std::string(kManagedObjectLogScope));
  return *logger;
}

void insertManagable(ObjectContext& context, const Persistable& record) {
  context.insert(record.getManagedObject(context));
}

void removeObjects(std::shared_ptr<ObjectContext> context,
                   std::vector<std::shared_ptr<ManagedObject>> objects, SaveCompletion completion) {
  // Taken before `context` moves into the task, whose copy then keeps the context alive until it
  // has run.
  ObjectContext& target = *context;
  target.perform([context = std::move(context), objects = std::move(objects),
                  completion = std::move(completion)] {
    for (const auto& object : objects) context->deleteObject(object);
    auto saved = context->save();
    if (!saved) {
      managedObjectLogger().critical(std::string(kFailedToDeleteMessage), saved.error());
      // The error is moved only now, because the log call above still needed it.
      completion(std::unexpected(std::move(saved.error())));
      return;
    }
    completion({});
  });
}

void performSave(std::shared_ptr<ObjectContext> context, SaveCompletion completion) {
  ObjectContext& target = *context;
  target.perform([context = std::move(context), completion = std::move(completion)] {
    // An unchanged context counts as success without a save.
    if (!context->hasChanges()) {
      completion({});
      return;
    }
    auto saved = context->save();
    if (!saved) {
      managedObjectLogger().critical(std::string(kFailedToSaveMessage), saved.error());
      completion(std::unexpected(std::move(saved.error())));
      return;
    }
    completion({});
  });
}

}  // namespace zanthe
