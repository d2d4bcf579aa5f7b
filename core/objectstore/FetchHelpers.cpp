#include "core/objectstore/FetchHelpers.hpp"

#include "core/logging/LogFactory.hpp"

namespace zanthe {

Logger& managedObjectLogger() {
  static const std::shared_ptr<Logger> logger =
      LogFactory::create(std::string(kManagedObjectLogScope));
  return *logger;
}

void insertManagable(ObjectContext& context, const Persistable& record) {
  context.insert(record.getManagedObject(context));
}

}  // namespace zanthe
