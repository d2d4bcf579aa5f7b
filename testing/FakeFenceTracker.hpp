// FakeFenceTracker: a QLFenceTracker whose focused fence, distance and accuracy the test sets, and
// which records every trigger accuracy it is sent. FakeFence is a fence record to focus on.
//
//   auto tracker = std::make_shared<FakeFenceTracker>();
//   tracker->focus(FakeFence::make("fence-1", QLFence::kHighAccuracy), 120.0, 10.0);
//
// Thread-safe as its properties are; the recorded accuracies and the distances are for one thread.
#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/QLFenceTracker.hpp"

namespace zanthe {

class FakeFence final : public QLFence {
 public:
  FakeFence(std::optional<std::string> id, int accuracy)
      : id_(std::move(id)), accuracy_(accuracy) {}
  static std::shared_ptr<const QLFence> make(std::optional<std::string> id, int accuracy) {
    return std::make_shared<FakeFence>(std::move(id), accuracy);
  }
  std::optional<std::string> ID() const override { return id_; }
  int accuracy() const override { return accuracy_; }

 private:
  std::optional<std::string> id_;
  int accuracy_;
};

class FakeFenceTracker final : public QLFenceTracker {
 public:
  QLObservableProperty<std::shared_ptr<const QLFence>>& focusedFence() override { return focused_; }
  double focalDistance() const override {
    ++focalDistanceReads;
    return focalDistance_;
  }
  double locationAccuracy() const override { return locationAccuracy_; }
  void setFenceTriggerAccuracy(double accuracy) override {
    triggerAccuracies.push_back(accuracy);
    if (onTriggerAccuracy) onTriggerAccuracy(accuracy);
  }

  // Sets distance and accuracy first, then assigns the fence (which notifies), as the real
  // tracker does.
  void focus(std::shared_ptr<const QLFence> fence, double distance, double accuracy) {
    focalDistance_ = distance;
    locationAccuracy_ = accuracy;
    focused_.set(std::move(fence));
  }

  std::vector<double> triggerAccuracies;
  // Called after each recorded trigger accuracy, when set.
  std::function<void(double)> onTriggerAccuracy;
  mutable int focalDistanceReads = 0;

 private:
  QLObservableProperty<std::shared_ptr<const QLFence>> focused_{kFocusedFenceKeyPath};
  double focalDistance_ = std::numeric_limits<double>::quiet_NaN();
  double locationAccuracy_ = 0;
};

}  // namespace zanthe
