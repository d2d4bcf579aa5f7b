// Persistable: a record that is stored as one object of a managed-object entity (trigger events,
// pending events, their context records).
//
//   std::shared_ptr<ManagedObject> row = record.getManagedObject(context);
//   insertManagable(context, record);  // see FetchHelpers.hpp
#pragma once

#include <memory>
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
};

}  // namespace zanthe
