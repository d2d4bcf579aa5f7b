/*
 * Supplies the values that rule filters judge by, taken from the observable properties in
 * `Sources`. `criterionProviderForCriterionKey` picks a provider for a key; its `observeValue`
 * only signals that something changed, and `valueForKey` reads and converts the current value on
 * demand. An empty QLCriterionValue means that no usable value is known, while a null provider
 * means that the key has no source. The properties are held by reference or pointer, so they must
 * outlive the providers and their observations.
 */
#include "legacy/engine/QLRuleDependencyProvider.hpp"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "legacy/rules/QLBeaconSensorSetting.hpp"

namespace zanthe {

namespace {

// The observations of one `observeValue`, ended when the token goes: the properties keep an
// observation live until it is removed.
class Observations final : public QLKVObservation {
 public:
  template <class V>
  void observe(QLObservableProperty<V>& property, std::function<void()> onChange) {
    auto token = property.addObserver(
        false, [onChange = std::move(onChange)](const V&, const V&) { onChange(); });
    // The property's type is hidden inside the closure, so one object can end observations on
    // properties of different types.
    enders_.push_back([&property, token] { property.removeBlockKVObservation(token); });
  }
  ~Observations() override {
    for (const auto& end : enders_) end();
  }

 private:
  std::vector<std::function<void()>> enders_;
};

// One observable property as a criterion provider, its value turned into the criterion's form.
template <class V, class Convert>
class PropertyCriterionProvider final : public QLPCriterionProvider {
 public:
  PropertyCriterionProvider(QLObservableProperty<V>& property, Convert convert)
      : property_(property), convert_(std::move(convert)) {}

  std::shared_ptr<QLKVObservation> observeValue(const std::string&,
                                                std::function<void()> onChange) override {
    auto observations = std::make_shared<Observations>();
    observations->observe(property_, std::move(onChange));
    return observations;
  }
  // A provider of this kind wraps a single property, so the key is not looked at.
  QLCriterionValue valueForKey(const std::string&) const override {
    return convert_(property_.get());
  }

 private:
  QLObservableProperty<V>& property_;
  Convert convert_;
};

template <class V, class Convert>
std::shared_ptr<QLPCriterionProvider> makeProvider(QLObservableProperty<V>* property,
                                                   Convert convert) {
  // An unset source yields no provider, rather than one that could only give empty values.
  if (!property) return nullptr;
  return std::make_shared<PropertyCriterionProvider<V, Convert>>(*property, std::move(convert));
}

// The fix the trigger engine's tracker judged last with the fences it hit; a change of any of
// the trackers' outputs is a change.
class LocationCriterionProvider final : public QLPCriterionProvider {
 public:
  using Output = QLRuleDependencyProvider::Sources::TrackerOutput;

  LocationCriterionProvider(Output fenceTracker, Output nativeFenceTracker,
                            std::function<bool()> nativeEngine)
      : fenceTracker_(fenceTracker),
        nativeFenceTracker_(nativeFenceTracker),
        nativeEngine_(std::move(nativeEngine)) {}

  std::shared_ptr<QLKVObservation> observeValue(const std::string&,
                                                std::function<void()> onChange) override {
    auto observations = std::make_shared<Observations>();
    // Both trackers are watched whichever engine runs, because `valueForKey` chooses between them
    // anew at each read. `onChange` is copied into four observations, so one update can call it
    // more than once.
    for (const Output& output : {fenceTracker_, nativeFenceTracker_}) {
      observations->observe(*output.location, onChange);
      observations->observe(*output.hits, onChange);
    }
    return observations;
  }

  QLCriterionValue valueForKey(const std::string&) const override {
    const Output& running = nativeEngine_ && nativeEngine_() ? nativeFenceTracker_ : fenceTracker_;
    const auto fix = running.location->get();
    if (!fix) return {};
    // Filled in even when no fence was hit: an empty list says that the fix hit none, whereas the
    // plain location source passes no list at all. Fences without an ID are left out.
    auto ids = std::make_shared<std::vector<std::string>>();
    for (const auto& fence : running.hits->get()) {
      if (fence && fence->ID()) ids->push_back(*fence->ID());
    }
    return QLCriterionValue{
        QLCriterionLocation{fix->coordinate, fix->speed, fix->course, std::move(ids)}};
  }

 private:
  const Output fenceTracker_;
  const Output nativeFenceTracker_;
  const std::function<bool()> nativeEngine_;
};

// `LocationCriterionProvider` dereferences all four properties untested, so both trackers must
// pass this before one is built.
bool complete(const QLRuleDependencyProvider::Sources::TrackerOutput& output) {
  return output.location && output.hits;
}

// Compares the text when the pointers differ, so a key held in another buffer still matches; a
// null key never reaches strcmp.
bool sameKey(QLCriterionKey a, const char* b) {
  return a == b || (a && std::strcmp(a, b) == 0);
}

}  // namespace

QLRuleDependencyProvider::QLRuleDependencyProvider(Sources sources) : sources_(sources) {}

QLCriterionValue QLRuleDependencyProvider::headingValue(const std::optional<Heading>& heading) {
  // Written as a negation so that a NaN accuracy is rejected along with a negative one.
  if (!heading || !(heading->headingAccuracy >= 0)) return {};
  // A negative true heading falls back to the magnetic one: true -1 with magnetic 270 gives 270. A
  // true heading of 0 is north and is kept.
  const double degrees =
      heading->trueHeading >= 0 ? heading->trueHeading : heading->magneticHeading;
  if (!std::isfinite(degrees) || degrees < 0) return {};
  return QLCriterionValue{degrees};
}

QLCriterionValue QLRuleDependencyProvider::batteryLevelValue(double charge) {
  // A negative charge counts as unknown: -1 gives an empty value, not -100 percent.
  if (!std::isfinite(charge) || charge < 0) return {};
  // The platform's level is a float: 0.35f is 34.99999... percent, which is 35.
  return QLCriterionValue{std::round(charge * 100.0)};
}

std::shared_ptr<QLPCriterionProvider> QLRuleDependencyProvider::criterionProviderForCriterionKey(
    QLCriterionKey key) {
  if (sameKey(key, QLCriterionKeyLocation)) {
    // If either tracker is incomplete, the plain location property is used and the value carries
    // no fence ids.
    if (complete(sources_.fenceTracker) && complete(sources_.nativeFenceTracker)) {
      return std::make_shared<LocationCriterionProvider>(
          sources_.fenceTracker, sources_.nativeFenceTracker, sources_.nativeEngine);
    }
    return makeProvider(sources_.location, [](const std::optional<Location>& fix) {
      if (!fix) return QLCriterionValue{};
      return QLCriterionValue{QLCriterionLocation{fix->coordinate, fix->speed, fix->course}};
    });
  }
  if (sameKey(key, QLCriterionKeyDate)) {
    // The date filters judge the evaluation instant; the provider only says when to look again.
    return makeProvider(sources_.date,
                        [](const std::optional<Date>&) { return QLCriterionValue{}; });
  }
  if (sameKey(key, QLCriterionKeyBeacons)) {
    return makeProvider(sources_.beacons, [](const QLPBeaconSensor::BeaconRanges& ranges) {
      // Null ranges give an empty value, but a present list with no entries gives a value holding
      // zero sightings, so the two cases stay distinct.
      if (!ranges) return QLCriterionValue{};
      std::vector<QLBeaconSighting> sightings;
      for (const auto& range : *ranges) {
        if (!range || !range->beacon()) continue;
        const auto& beacon = *range->beacon();
        sightings.push_back({beacon.uuid(), beacon.major(), beacon.minor(), range->proximity()});
      }
      return QLCriterionValue{std::move(sightings)};
    });
  }
  if (sameKey(key, QLCriterionKeyHeading)) return makeProvider(sources_.heading, &headingValue);
  if (sameKey(key, QLCriterionKeyBatteryLevel)) {
    return makeProvider(sources_.batteryCharge, &batteryLevelValue);
  }
  return nullptr;
}

std::string QLRuleDependencyProvider::valueKeyForCriterionKey(QLCriterionKey key) {
  // A std::string must not be built from a null pointer, so a null key becomes the empty string.
  return key ? std::string(key) : std::string();
}

}  // namespace zanthe
