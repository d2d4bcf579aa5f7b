// FenceList: an immutable snapshot of a list of fences, shared by every copy, with a version that
// tells in constant time whether two snapshots are the same list. Each list made from fences gets
// a version no other list of the process has; copies keep it.
//
//   FenceList enabled(manager->enabledFences());
//   if (!enabled.hasVersionOf(lastSeen)) rebuild(enabled.fences());
//
// Immutable; safe to copy and read on several threads at once (the version counter is atomic).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "zones/fences/Fence.hpp"

namespace zanthe {

class FenceList {
 public:
  // The empty list, with a version of its own.
  FenceList() : FenceList(std::vector<Fence>{}) {}
  // A new version holding `fences`. Implicit, so that a source of plain lists still gives lists.
  FenceList(std::vector<Fence> fences);  // NOLINT(google-explicit-constructor)

  const std::vector<Fence>& fences() const { return *fences_; }
  std::uint64_t version() const { return version_; }
  bool hasVersionOf(const FenceList& other) const { return version_ == other.version_; }

 private:
  std::shared_ptr<const std::vector<Fence>> fences_;  // never null
  std::uint64_t version_;
};

}  // namespace zanthe
