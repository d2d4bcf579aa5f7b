// LazyInput<T>: a pull-style node input. The node declares it when created; the node's owner
// later supplies the function that produces the value, and the node reads the value at the moment
// it needs it rather than keeping a pushed copy.
//
//   LazyInput<FenceList> enabledFences;
//   enabledFences.resolve([manager] { return manager->enabledFenceList(); });
//
// Nothing is cached: each `value()` calls the source once, on the reading thread, so the next read
// sees whatever the source would give now. The source (and all it captures) is held until it is
// replaced. Threads: no lock; owned by the node's owner (the graph's serial executor).
#pragma once

#include <functional>
#include <optional>
#include <utility>

namespace zanthe {

template <class T>
class LazyInput {
 public:
  // An empty function means unresolved.
  using Source = std::function<T()>;

  LazyInput() = default;

  // Replaces any earlier source, which is released at once.
  void resolve(Source source) { source_ = std::move(source); }

  // None while unresolved; otherwise the source's present result.
  std::optional<T> value() const {
    if (!source_) return std::nullopt;
    return source_();
  }

  const Source& source() const { return source_; }
  // An empty function makes the input unresolved again.
  void setSource(Source source) { source_ = std::move(source); }

 private:
  Source source_;
};

}  // namespace zanthe
