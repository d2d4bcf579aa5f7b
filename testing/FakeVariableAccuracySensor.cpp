/*
 * Hands out requirement tokens and logs the calls that require, update, release, start or stop, so
 * a test can compare the log with what it expected. A token stays in held_ until it is released,
 * while its accuracy is read and changed through the token itself. The log, the held tokens and
 * the settings share one non-recursive mutex, so a method that already holds it must append to
 * messages_ directly instead of calling record.
 */
#include "testing/FakeVariableAccuracySensor.hpp"

#include <algorithm>
#include <utility>

#include "platform/NumberText.hpp"

namespace zanthe {

// The accuracy lives in the token, so an update is seen through every pointer to it.
struct FakeVariableAccuracySensor::Token final : QLRequirementToken {
  explicit Token(double a) : accuracy(a) {}
  double accuracy;
};

void FakeVariableAccuracySensor::record(std::string message) {
  std::lock_guard lock(mutex_);
  messages_.push_back(std::move(message));
}

std::shared_ptr<QLRequirementToken> FakeVariableAccuracySensor::requireEnablement() {
  std::lock_guard lock(mutex_);
  messages_.push_back("requireEnablement");
  auto token = std::make_shared<Token>(QLCoreLocation_MinimumAccuracy);
  held_.push_back(token);
  return token;
}

void FakeVariableAccuracySensor::releaseRequirement(
    const std::shared_ptr<QLRequirementToken>& token) {
  std::lock_guard lock(mutex_);
  messages_.push_back(token ? "releaseRequirement" : "releaseRequirement none");
  // Compares pointers, so two tokens of equal accuracy stay distinct. Null matches nothing,
  // because held_ never receives null.
  std::erase(held_, token);
}

bool FakeVariableAccuracySensor::hasRequirement(
    const std::shared_ptr<QLRequirementToken>& token) const {
  std::lock_guard lock(mutex_);
  return token && std::find(held_.begin(), held_.end(), token) != held_.end();
}

std::shared_ptr<QLRequirementToken> FakeVariableAccuracySensor::requireWithAccuracy(
    double accuracy) {
  std::lock_guard lock(mutex_);
  messages_.push_back("requireWithAccuracy " + internal::numberText(accuracy));
  // The refused call is already logged by now, but held_ stays unchanged. requireEnablement does
  // not consult refuses_.
  if (refuses_) return nullptr;
  auto token = std::make_shared<Token>(accuracy);
  held_.push_back(token);
  return token;
}

void FakeVariableAccuracySensor::updateRequirement(const std::shared_ptr<QLRequirementToken>& token,
                                                   double accuracy) {
  std::lock_guard lock(mutex_);
  messages_.push_back((token ? "updateRequirement " : "updateRequirement none ") +
                      internal::numberText(accuracy));
  // The cast gives null for a null or foreign token, and then only the log entry remains.
  if (auto* t = dynamic_cast<Token*>(token.get())) t->accuracy = accuracy;
}

double FakeVariableAccuracySensor::requiredAccuracy(
    const std::shared_ptr<QLRequirementToken>& token) const {
  std::lock_guard lock(mutex_);
  if (auto* t = dynamic_cast<Token*>(token.get())) return t->accuracy;
  return QLCoreLocation_MinimumAccuracy;
}

double FakeVariableAccuracySensor::targetAccuracy() const {
  std::lock_guard lock(mutex_);
  return target_;
}

void FakeVariableAccuracySensor::setTargetAccuracy(double accuracy) {
  std::lock_guard lock(mutex_);
  target_ = accuracy;
}

void FakeVariableAccuracySensor::setRefusesRequirements(bool refuses) {
  std::lock_guard lock(mutex_);
  refuses_ = refuses;
}

std::vector<std::string> FakeVariableAccuracySensor::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

void FakeVariableAccuracySensor::clearMessages() {
  std::lock_guard lock(mutex_);
  messages_.clear();
}

std::size_t FakeVariableAccuracySensor::heldTokenCount() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

}  // namespace zanthe
