// QLValueTypeAdapter: the leaf adapter of booleans, integers, doubles and texts (the primitive
// types and the value classes NSString and NSNumber), written as the JSON scalar of that kind.
//
//   graph.addChildTypeAdapter(std::make_unique<QLValueTypeAdapter>(registry));
//
// Reading keeps the JSON kind: an integer reads as a 64-bit integer (one beyond that range fails
// with `typeMismatch`), a number with a fraction or exponent as a double. A double that is NaN or
// infinite has no JSON form and is written as null.
#pragma once

#include <memory>

#include "legacy/infrastructure/notation/QLPTypeAdapter.hpp"
#include "legacy/infrastructure/notation/QLTypeRegistry.hpp"

namespace zanthe {

class QLValueTypeAdapter : public QLPTypeAdapter {
 public:
  explicit QLValueTypeAdapter(std::shared_ptr<const QLTypeRegistry> registry)
      : registry_(std::move(registry)) {}

  std::int64_t rankingToAdaptType(const QLTypeDescriptor* type) const override;
  std::expected<QLAny, Error> objectForNotation(const json::Value& notation,
                                                const QLTypeDescriptor* type) override;
  std::expected<json::Value, Error> notationForObject(const QLAny& object,
                                                      const QLTypeDescriptor* type) override;

 private:
  std::shared_ptr<const QLTypeRegistry> registry_;
};

}  // namespace zanthe
