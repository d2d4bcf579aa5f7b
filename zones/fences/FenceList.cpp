/*
 * Numbers each newly built list from one process-wide counter, starting at 1.
 */
#include "zones/fences/FenceList.hpp"

#include <atomic>

namespace zanthe {

namespace {

std::uint64_t nextVersion() {
  static std::atomic<std::uint64_t> counter{0};
  // Relaxed order suffices: only uniqueness matters, and no other data is published through the
  // counter.
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

FenceList::FenceList(std::vector<Fence> fences)
    : fences_(std::make_shared<const std::vector<Fence>>(std::move(fences))),
      version_(nextVersion()) {}

}  // namespace zanthe
