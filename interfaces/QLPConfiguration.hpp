// QLPConfiguration: a keyed configuration store of the older layer that can write its working
// values back to where they are kept.
//
//   if (!store->synchronize()) { /* the values stay in memory only */ }
#pragma once

namespace zanthe {

class QLPConfiguration {
 public:
  virtual ~QLPConfiguration() = default;
  // Writes the working values to the database; false when that failed.
  virtual bool synchronize() = 0;
};

}  // namespace zanthe
