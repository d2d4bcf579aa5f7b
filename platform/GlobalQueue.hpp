// Global queues: process-wide concurrent executors, one per quality of service, for work that
// needs no owner of its own.
//
//   globalQueue(QualityOfService::userInitiated)->async([] { ... });
//   globalQueue()->async(...);  // default quality of service
//
// Blocks run concurrently, in submission order of their start, on a pool that grows while every
// thread is busy (so a block that waits on another one cannot starve the pool) and shrinks when
// idle. `sync` runs the block inline on the calling thread. The quality of service orders nothing
// between queues; it is kept for diagnostics.
#pragma once

#include <memory>
#include <string_view>

#include "platform/Executor.hpp"

namespace zanthe {

enum class QualityOfService { userInteractive, userInitiated, defaultQos, utility, background };

std::string_view toString(QualityOfService qos);

// Never null; the same executor for every call with the same quality of service.
std::shared_ptr<Executor> globalQueue(QualityOfService qos = QualityOfService::defaultQos);

}  // namespace zanthe
