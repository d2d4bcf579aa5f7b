// ObjectContext: a scratch pad over the object store (a managed-object context). Fetches see the
// stored objects together with this context's unsaved inserts and deletions; `save` writes the
// changes in one step.
//
//   context->perform([context] { auto rows = context->execute(request); ... });
//
// A context has its own serial queue. Every call except `perform` is made on that queue (inside a
// `perform` block); objects it hands out belong to it and are used only there.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.hpp"
#include "platform/Executor.hpp"
#include "platform/objectstore/FetchRequest.hpp"
#include "platform/objectstore/ManagedObject.hpp"

namespace zanthe {

class ObjectContext {
 public:
  virtual ~ObjectContext() = default;

  // Runs `block` on the context's queue and returns at once. The caller keeps the context alive
  // until the block has run (capture its shared_ptr).
  virtual void perform(Task block) = 0;

  // The matching objects, or the store's error (an unknown entity included).
  virtual std::expected<std::vector<std::shared_ptr<ManagedObject>>, Error> execute(
      const FetchRequest& request) = 0;
  // A new, empty object of the entity, inserted into the context (saved with the next save).
  // Contexts that cannot make objects answer an error; an unknown entity is an error too.
  virtual std::expected<std::shared_ptr<ManagedObject>, Error> insertNewObject(
      std::string_view entityName) {
    return std::unexpected(Error{"ObjectContext", 0,
                                 "this context cannot make objects of " + std::string(entityName)});
  }
  // Adds a new object to the context; an object the context holds already stays as it is.
  virtual void insert(std::shared_ptr<ManagedObject> object) = 0;
  // Marks an object for deletion at the next save.
  virtual void deleteObject(const std::shared_ptr<ManagedObject>& object) = 0;
  virtual bool hasChanges() const = 0;
  // Writes inserts and deletions; on failure nothing is written and the changes stay pending.
  virtual std::expected<void, Error> save() = 0;
};

}  // namespace zanthe
