/*
 * Collects class declarations in a builder and turns them into an immutable registry. The builder
 * starts with the root, collection and value classes, and callers add theirs after them. Building
 * first creates the class records in order, then enters the aliases, then caches the well-known
 * classes, and last resolves the property types, which needs all the earlier steps. Lookups
 * afterwards only read the two maps, by notation name and by C++ type.
 */
#include "legacy/infrastructure/notation/QLTypeRegistry.hpp"

namespace zanthe {

namespace internal {

// Reads the cached string class, so it may run only after build has set it.
const QLTypeDescriptor* stringDescriptor(const QLTypeRegistry& registry) {
  return &registry.stringClass().descriptor();
}

// Runs while build resolves property types, so the exception for an unregistered class leaves
// through build.
const QLTypeDescriptor* classDescriptor(const QLTypeRegistry& registry, std::type_index type) {
  const QLRuntimeClass* cls = registry.classFor(type);
  if (cls == nullptr) {
    throw std::logic_error(std::string("a property is declared with an unregistered class: ") +
                           type.name());
  }
  return &cls->descriptor();
}

}  // namespace internal

QLTypeRegistry::Builder QLTypeRegistry::builder() {
  Builder b;
  // The root is the one class without a base. It has to come first, because classes added without
  // an explicit base name QLObject as theirs and build looks for it among the classes already
  // made.
  Builder::PendingClass root;
  root.name = "NSObject";
  root.type = std::type_index(typeid(QLObject));
  b.classes_.push_back(std::move(root));
  b.addValueClass("NSString", typeid(QLString));
  b.addValueClass("NSNumber", typeid(QLNumber));
  b.addClass<QLArray>("NSMutableArray");
  b.addAlias("NSArray", "NSMutableArray");
  b.addClass<QLDictionary>("NSMutableDictionary");
  b.addAlias("NSDictionary", "NSMutableDictionary");
  // Registered before the set and the map below, which name it as their base.
  b.addAbstractClass<QLIndexPathCollection>("QLIndexPathCollection");
  b.addClass<QLIndexPathSet, QLIndexPathCollection>("QLIndexPathSet");
  b.addClass<QLIndexPathMap, QLIndexPathCollection>("QLIndexPathMap");
  b.addClass<QLSet>("NSMutableSet");
  b.addAlias("NSSet", "NSMutableSet");
  b.addClass<QLOrderedSet>("NSMutableOrderedSet");
  b.addAlias("NSOrderedSet", "NSMutableOrderedSet");
  b.addClass<QLDate>("NSDate");
  b.addClass<QLIndexPathValue>("NSIndexPath");
  b.addClass<QLImage>("UIImage");
  b.addClass<QLIndexRange>(std::string(QLIndexRange::kStructName));
  b.addClass<QLCoordinate2D>(std::string(QLCoordinate2D::kStructName));
  b.addAbstractClass<QLManagedObject>("QLManagedObject")
      .property("ID", &QLManagedObject::ID, &QLManagedObject::setID)
      .property("creationTime", &QLManagedObject::creationTime, &QLManagedObject::setCreationTime);
  return b;
}

// Leaves the factory empty, so the class is not instantiable and createInstance returns null.
void QLTypeRegistry::Builder::addValueClass(std::string name, std::type_index type) {
  PendingClass c;
  c.name = std::move(name);
  c.type = type;
  c.base = std::type_index(typeid(QLObject));
  classes_.push_back(std::move(c));
}

QLTypeRegistry::Builder& QLTypeRegistry::Builder::addAlias(std::string alias, std::string name) {
  aliases_.emplace_back(std::move(alias), std::move(name));
  return *this;
}

// Moves the getters and setters out of the builder, so a builder can yield a complete registry
// only once.
std::shared_ptr<const QLTypeRegistry> QLTypeRegistry::Builder::build() {
  std::shared_ptr<QLTypeRegistry> registry(new QLTypeRegistry());
  auto& r = *registry;
  for (auto& pending : classes_) {
    const QLRuntimeClass* base = nullptr;
    if (pending.base) {
      // Finds only classes made earlier in this loop, which is why a base must be added before its
      // subclasses.
      base = r.classFor(*pending.base);
      if (base == nullptr) {
        throw std::logic_error("the base of " + pending.name + " is not registered before it");
      }
    }
    if (r.byName_.contains(pending.name)) {
      throw std::logic_error("class name registered twice: " + pending.name);
    }
    auto cls = std::make_unique<QLRuntimeClass>(pending.name, base, pending.factory);
    if (pending.type) {
      if (!r.byType_.emplace(*pending.type, cls.get()).second) {
        throw std::logic_error("C++ type registered twice: " + pending.name);
      }
    }
    r.byName_.emplace(pending.name, cls.get());
    r.classes_.push_back(std::move(cls));
  }
  // An alias is just one more key to the same record: "NSArray" finds the record whose name() is
  // "NSMutableArray". The emplace fails when a class or an earlier alias already has that name.
  for (auto& [alias, name] : aliases_) {
    const QLRuntimeClass* cls = r.classNamed(name);
    if (cls == nullptr || !r.byName_.emplace(alias, cls).second) {
      throw std::logic_error("alias " + alias + " for an unknown class or a name already used");
    }
  }
  // Must precede the property loop, since resolving a std::string property dereferences string_.
  r.root_ = r.classNamed("NSObject");
  r.string_ = r.classNamed("NSString");
  r.number_ = r.classNamed("NSNumber");
  r.array_ = r.classNamed("NSMutableArray");
  r.dictionary_ = r.classNamed("NSMutableDictionary");
  r.indexPathSet_ = r.classNamed("QLIndexPathSet");
  r.indexPathMap_ = r.classNamed("QLIndexPathMap");
  // Property types are resolved once every class is known, so a property may name a class that
  // is registered after its own.
  for (std::size_t i = 0; i < classes_.size(); ++i) {
    // The first loop made one record for each pending class in the same order, so index i names
    // the same class in both lists.
    QLRuntimeClass& cls = *r.classes_[i];
    for (auto& pending : classes_[i].properties) {
      QLProperty property;
      property.name = pending.name;
      property.weak = pending.weak;
      property.type = pending.type(r);
      property.get = std::move(pending.get);
      // Composed once here and captured by the setter. For a std::string property "name" of
      // QLRuleSet it ends in "of QLRuleSet is not of its type NSString".
      std::string message = "The value of property \"" + pending.name + "\" of " + cls.name() +
                            " is not of its type " + property.type->name();
      property.set = [setInto = std::move(pending.setInto), message](
                         QLObject& object, QLAny value) -> std::expected<void, Error> {
        if (!setInto(object, value)) {
          return std::unexpected(makeNotationError(QLNotationErrorCode::typeMismatch, message));
        }
        return {};
      };
      cls.properties_.push_back(std::move(property));
    }
  }
  return registry;
}

const QLRuntimeClass* QLTypeRegistry::classNamed(std::string_view name) const {
  auto it = byName_.find(name);
  return it != byName_.end() ? it->second : nullptr;
}

// Matches the exact C++ type only: an object of an unregistered subclass gives null, not its
// registered base.
const QLRuntimeClass* QLTypeRegistry::classFor(std::type_index type) const {
  auto it = byType_.find(type);
  return it != byType_.end() ? it->second : nullptr;
}

}  // namespace zanthe
