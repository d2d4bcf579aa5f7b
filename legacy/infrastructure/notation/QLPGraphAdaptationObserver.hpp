// QLPGraphAdaptationObserver: told by a graph adapter when a walk begins and ends and when it
// hands an object (writing) or a notation map (reading) to a node adapter. Each call names the
// graph adapter and, for the per-object calls, the type adapter at work.
//
//   graph.addObserver(observer);  // held weakly; a released observer is dropped
//
// Every operation has an empty default, so an observer overrides only what it needs. Calls come
// on the walking thread while the walk holds the graph adapter's mutex: an observer must not
// start another walk of the same graph adapter. A failed walk still ends with
// didFinishGraphAdaptation; the didFinishAdapting... call of the failing object is not made.
#pragma once

#include "legacy/infrastructure/notation/QLObject.hpp"
#include "platform/json/Decoder.hpp"

namespace zanthe {

class QLGraphAdapter;
class QLPTypeAdapter;

class QLPGraphAdaptationObserver {
 public:
  virtual ~QLPGraphAdaptationObserver() = default;
  virtual void willBeginGraphAdaptation(QLGraphAdapter&) {}
  virtual void didFinishGraphAdaptation(QLGraphAdapter&) {}
  virtual void willBeginAdaptingNotationObjectFromObject(const QLObject&, QLGraphAdapter&,
                                                         QLPTypeAdapter&) {}
  virtual void didFinishAdaptingNotationObject(const json::Value&, const QLObject&, QLGraphAdapter&,
                                               QLPTypeAdapter&) {}
  virtual void willBeginAdaptingObjectFromNotationObject(const json::Value&, QLGraphAdapter&,
                                                         QLPTypeAdapter&) {}
  virtual void didFinishAdaptingObject(const QLObject&, const json::Value&, QLGraphAdapter&,
                                       QLPTypeAdapter&) {}
};

}  // namespace zanthe
