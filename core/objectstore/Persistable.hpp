// Persistable: a record that is stored as one object of a managed-object entity (trigger events,
// pending events, their context records).
//
//   std::shared_ptr<ManagedObject> row = record.getManagedObject(context);
//   insertManagable(context, record);  // see FetchHelpers.hpp
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/objectstore/ObjectContext.hpp"

namespace zanthe {

class Persistable {
 public:
  virtual ~Persistable() = default;

  // The name of the record's entity, a fixed text per record type ("ZoneInfo").
  virtual std::string entityName() const = 0;
  // The object that stands for this record in `context`: the existing one, found by the record's
  // identifiers, or a new one created in (and inserted into) the context and filled from the
  // record. Runs on the context's queue; does not save.
  virtual std::shared_ptr<ManagedObject> getManagedObject(ObjectContext& context) const = 0;

  // The predicate that selects this record's stored rows of `entityName()` by their key
  // attributes, so a record can be found (and deleted) without making a row. Nothing when the
  // record type has no key; such records cannot be deleted through the data controller.
  virtual std::optional<Predicate> storedKey() const { return std::nullopt; }

  // A short rendering for log lines: kind, identifiers, counts. Never coordinates or the host's
  // custom metadata.
  virtual std::string summary() const { return entityName(); }
};

}  // namespace zanthe
