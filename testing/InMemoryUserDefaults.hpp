// InMemoryUserDefaults: a UserDefaults that keeps its values in memory only, for tests.
//
//   auto defaults = std::make_shared<InMemoryUserDefaults>();
//   UserDefaults::setStandard(defaults);
//
// `synchronize` succeeds unless `failSynchronize` is set; `synchronizeCount` counts the calls.
#pragma once

#include <map>
#include <mutex>

#include "platform/UserDefaults.hpp"

namespace zanthe {

class InMemoryUserDefaults : public UserDefaults {
 public:
  std::optional<Value> objectForKey(const std::string& key) const override {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  void setObject(const std::string& key, Value value) override {
    std::lock_guard lock(mutex_);
    values_[key] = std::move(value);
  }
  void removeObject(const std::string& key) override {
    std::lock_guard lock(mutex_);
    values_.erase(key);
  }
  bool synchronize() override {
    std::lock_guard lock(mutex_);
    ++synchronizeCount_;
    return !failSynchronize_;
  }

  void setFailSynchronize(bool fail) {
    std::lock_guard lock(mutex_);
    failSynchronize_ = fail;
  }
  int synchronizeCount() const {
    std::lock_guard lock(mutex_);
    return synchronizeCount_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Value> values_;
  bool failSynchronize_ = false;
  int synchronizeCount_ = 0;
};

}  // namespace zanthe
