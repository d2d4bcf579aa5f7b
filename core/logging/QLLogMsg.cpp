#include "core/logging/QLLogMsg.hpp"

#include <utility>

#include "platform/internal/SharedSlot.hpp"

namespace zanthe {

namespace {

// No service until one is installed.
std::shared_ptr<QLLogMsg> makeNoLogMsg() {
  return nullptr;
}

internal::SharedSlot<QLLogMsg>& sharedSlot() {
  return internal::SharedSlot<QLLogMsg>::leaked<&makeNoLogMsg>();
}

}  // namespace

std::shared_ptr<QLLogMsg> QLLogMsg::sharedLogMsg() {
  return sharedSlot().get();
}

void QLLogMsg::setSharedLogMsg(std::shared_ptr<QLLogMsg> service) {
  sharedSlot().set(std::move(service));
}

}  // namespace zanthe
