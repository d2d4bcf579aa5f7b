// FakeDevice: a Device whose name, system and model the test sets.
//
//   auto device = std::make_shared<FakeDevice>("Test Phone", "TestOS", "1.0", "Model9,1");
//   Device::setShared(device);  device->setSystemVersion("1.1");
#pragma once

#include <mutex>
#include <string>
#include <utility>

#include "platform/Device.hpp"

namespace zanthe {

// Thread-safe: one mutex guards the four values.
class FakeDevice final : public Device {
 public:
  FakeDevice(std::string name, std::string systemName, std::string systemVersion,
             std::string modelCode)
      : name_(std::move(name)),
        systemName_(std::move(systemName)),
        systemVersion_(std::move(systemVersion)),
        modelCode_(std::move(modelCode)) {}

  // Passing name_ by reference copies nothing yet; the copy is made inside read(), under the lock.
  std::string name() const override { return read(name_); }
  std::string systemName() const override { return read(systemName_); }
  std::string systemVersion() const override { return read(systemVersion_); }
  std::string modelCode() const override { return read(modelCode_); }

  void setName(std::string value) { write(name_, std::move(value)); }
  void setSystemName(std::string value) { write(systemName_, std::move(value)); }
  void setSystemVersion(std::string value) { write(systemVersion_, std::move(value)); }
  void setModelCode(std::string value) { write(modelCode_, std::move(value)); }

 private:
  // Returns by value: the copy is finished before the lock is released. Handing out the reference
  // would let a caller read a string while write() changes it.
  std::string read(const std::string& field) const {
    std::lock_guard lock(mutex_);
    return field;
  }
  // The new value is built by the caller before the lock is taken, so only a move happens under
  // it.
  void write(std::string& field, std::string value) {
    std::lock_guard lock(mutex_);
    field = std::move(value);
  }

  // Mutable so that the const getters can lock it. It covers one value per call, not the group:
  // between setSystemName and setSystemVersion a reader can see the new name with the old version.
  mutable std::mutex mutex_;
  std::string name_;
  std::string systemName_;
  std::string systemVersion_;
  std::string modelCode_;
};

}  // namespace zanthe
