// QLPNotationStructureFactory: makes the empty maps and lists of a notation tree, so that a
// configuration decides what a notation structure is made of. The graph adapter and the node
// adapters make every map and list they write through it.
//
//   json::Value node = factory.createMap();  // {}
//
// QLPManagedObjectNotationStructureFactory adds the map key under which an object's identifier
// is written ("@id" in QLJSONNotationStructureFactory).
//
// Factories hold no state: any thread may use one.
#pragma once

#include <string_view>

#include "platform/json/Decoder.hpp"

namespace zanthe {

class QLPNotationStructureFactory {
 public:
  virtual ~QLPNotationStructureFactory() = default;
  virtual json::Value createMap() const = 0;
  virtual json::Value createList() const = 0;
};

class QLPManagedObjectNotationStructureFactory : public QLPNotationStructureFactory {
 public:
  virtual std::string_view idNotationKey() const = 0;
};

class QLJSONNotationStructureFactory final : public QLPManagedObjectNotationStructureFactory {
 public:
  json::Value createMap() const override { return json::Value::object(); }
  json::Value createList() const override { return json::Value::array(); }
  std::string_view idNotationKey() const override { return "@id"; }
};

}  // namespace zanthe
