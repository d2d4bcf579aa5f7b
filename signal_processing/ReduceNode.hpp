// ReduceNode<T>: the graph's combining node. Several parties each contribute a value under their
// own key; every contribution publishes one value computed by the rule from all contributions.
//
//   ReduceNode<bool> anyone("motion sensor requirement", [](auto, const auto& votes) { ... });
//   anyone.update("accuracyModifier", true);  // fires anyone.value() once
//
// Keys are never removed: a party's latest contribution counts in every later reduction. The node
// fires on every update, also when the result equals the last one; subscribers that want changes
// only filter for themselves.
//
// Threads: no lock. Owned by the graph's serial executor: updates run there, and the subscribers
// of `value()` run synchronously inside the update.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/Signal.hpp"
#include "signal_processing/AnyHashable.hpp"
#include "signal_processing/GraphNode.hpp"

namespace zanthe {

template <class T>
class ReduceNode final : public GraphNode {
 public:
  using Contributions = std::unordered_map<AnyHashable, T>;
  // Takes the value last published (none before the first update) and every contribution, the
  // one being made included.
  using Reducer = std::function<T(const std::optional<T>& last, const Contributions& data)>;

  static constexpr const char* kNamePrefix = "Reducer ";

  // REQUIRES: reducer is callable.
  ReduceNode(const std::string& name, Reducer reducer)
      : name_(kNamePrefix + name), reducer_(std::move(reducer)) {}

  ReduceNode(const ReduceNode&) = delete;
  ReduceNode& operator=(const ReduceNode&) = delete;

  const std::string& name() const override { return name_; }

  // Keeps the last value fired; silent until the first update.
  Signal<T>& value() { return value_; }

  // `key` is any hashable value (see AnyHashable); text keys compare by content.
  template <class Key>
  void update(Key&& key, T contribution) {
    data_.insert_or_assign(AnyHashable(std::forward<Key>(key)), std::move(contribution));
    const std::optional<T> last = value_.lastValue();
    value_.fire(reducer_(last, data_));
  }

 private:
  Contributions data_;
  const std::string name_;
  const Reducer reducer_;
  Signal<T> value_{/*retainLastValue=*/true};
};

}  // namespace zanthe
