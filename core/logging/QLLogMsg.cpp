#include "core/logging/QLLogMsg.hpp"

#include <atomic>
#include <utility>

#include "platform/internal/SharedSlot.hpp"

namespace zanthe {

namespace {

std::atomic<QLLogMsg::Maker>& maker() {
  static std::atomic<QLLogMsg::Maker> named{nullptr};
  return named;
}

// No service until one is installed or a maker is named.
std::shared_ptr<QLLogMsg> makeNoLogMsg() {
  const auto make = maker().load();
  return make ? make() : nullptr;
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

void QLLogMsg::setSharedLogMsgMaker(Maker make) {
  maker().store(make);
}

}  // namespace zanthe
