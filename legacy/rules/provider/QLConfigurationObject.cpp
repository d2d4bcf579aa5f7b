#include "legacy/rules/provider/QLConfigurationObject.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/provider/QLZantheAPIRuleSetProvider.hpp"

namespace zanthe {

namespace {

template <class Record>
using ObjectPtr = std::shared_ptr<QLConfigurationObject<Record>>;

// Registers the fields of one record as the properties of its object class.
template <class Record>
class Fields {
 public:
  using Object = QLConfigurationObject<Record>;

  explicit Fields(QLTypeRegistry::Builder& b)
      : class_(b.addClass<Object>(std::string(Object::kClassName))) {}

  // A plain value: a number, a truth value or a text.
  template <class V>
  Fields& value(std::string name, std::optional<V> Record::*field) {
    class_.property(
        std::move(name), [field](const Object& o) { return o.record.*field; },
        [field](Object& o, std::optional<V> v) { o.record.*field = std::move(v); });
    return *this;
  }

  // A sub-object, written as an object of its own record's class.
  template <class Sub>
  Fields& object(std::string name, std::optional<Sub> Record::*field) {
    class_.property(
        std::move(name),
        [field](const Object& o) -> ObjectPtr<Sub> {
          const auto& sub = o.record.*field;
          return sub ? std::make_shared<QLConfigurationObject<Sub>>(*sub) : nullptr;
        },
        [field](Object& o, ObjectPtr<Sub> sub) {
          o.record.*field = sub ? std::optional<Sub>(sub->record) : std::nullopt;
        });
    return *this;
  }

  // A list of texts, written as a list of strings.
  Fields& texts(std::string name, std::optional<std::vector<std::string>> Record::*field) {
    class_.property(
        std::move(name),
        [field](const Object& o) -> std::shared_ptr<QLArray> {
          const auto& list = o.record.*field;
          if (!list) return nullptr;
          auto array = std::make_shared<QLArray>();
          for (const auto& text : *list) array->items().push_back(QLString::make(text));
          return array;
        },
        [field](Object& o, std::shared_ptr<QLArray> array) {
          if (array == nullptr) {
            (o.record.*field).reset();
            return true;
          }
          std::vector<std::string> list;
          for (const auto& item : array->items()) {
            const auto* text = dynamic_cast<const QLString*>(item.get());
            if (text == nullptr) return false;
            list.push_back(text->value());
          }
          o.record.*field = std::move(list);
          return true;
        });
    return *this;
  }

 private:
  QLTypeRegistry::ClassBuilder<Object> class_;
};

}  // namespace

void QLRegisterConfigurationClasses(QLTypeRegistry::Builder& b) {
  using A = QLAccuracySuppressionConfiguration;
  Fields<A>(b)
      .value("accuracySuppressionEnabled", &A::accuracySuppressionEnabled)
      .value("accuracySuppressionMaxAccuracy", &A::accuracySuppressionMaxAccuracy)
      .value("accuracySuppressionMaxAccuracyTimeInterval",
             &A::accuracySuppressionMaxAccuracyTimeInterval)
      .value("accuracySuppressionMinAccuracy", &A::accuracySuppressionMinAccuracy)
      .value("accuracySuppressionMinAccuracyTimeInterval",
             &A::accuracySuppressionMinAccuracyTimeInterval)
      .value("accuracySuppressionGracePeriod", &A::accuracySuppressionGracePeriod);

  using S = QLStarvationDetectorConfiguration;
  Fields<S>(b)
      .value("starvationDetectorEnabled", &S::starvationDetectorEnabled)
      .value("starvationDetectorSecsAllowedPerMetre", &S::starvationDetectorSecsAllowedPerMetre)
      .value("starvationDetectorMinAllowedStarvationTimeInterval",
             &S::starvationDetectorMinAllowedStarvationTimeInterval);

  using T = QLTelemetryConfiguration;
  Fields<T>(b)
      .value("telemetryLoggingEnabled", &T::telemetryLoggingEnabled)
      .value("telemetryBatchSize", &T::telemetryBatchSize)
      .value("telemetryTimeOut", &T::telemetryTimeOut)
      .value("telemetryQueueSize", &T::telemetryQueueSize)
      .value("telemetryEndpoint", &T::telemetryEndpoint)
      .texts("telemetryEventsBlacklist", &T::telemetryEventsBlacklist);

  using D = QLDeviceConfiguration;
  Fields<D>(b)
      .value("triggeringOnWifiAccuracyThreshold", &D::triggeringOnWifiAccuracyThreshold)
      .value("triggeringOnGpsAccuracyThreshold", &D::triggeringOnGpsAccuracyThreshold)
      .value("checkoutDistanceAccuracy", &D::checkoutDistanceAccuracy)
      .value("trackingOnGpsAccuracyThreshold", &D::trackingOnGpsAccuracyThreshold)
      .value("focalDistanceAccuracyCoefficient", &D::focalDistanceAccuracyCoefficient)
      .value("beaconReevaluationDistance", &D::beaconReevaluationDistance)
      .value("beaconActivationCoefficient", &D::beaconActivationCoefficient)
      .value("beaconActivationDistance", &D::beaconActivationDistance)
      .value("triggeringOnPollingLocationBasicThreshold",
             &D::triggeringOnPollingLocationBasicThreshold)
      .value("triggeringOnPollingLocationFurtherThreshold",
             &D::triggeringOnPollingLocationFurtherThreshold)
      .value("triggeringOnPollingLocationFarthestThreshold",
             &D::triggeringOnPollingLocationFarthestThreshold)
      .value("periodicPollingEnabled", &D::periodicPollingEnabled)
      .value("filteringEnabled", &D::filteringEnabled)
      .value("maximumPageSize", &D::maximumPageSize)
      .value("useCaseType", &D::useCaseType)
      .value("triggerEngine", &D::triggerEngine)
      .value("disableBackgroundLocation", &D::disableBackgroundLocation)
      .value("endpointUrl", &D::endpointUrl)
      .value("applicationLoggingEnabled", &D::applicationLoggingEnabled)
      .object("accuracySuppression", &D::accuracySuppression)
      .object("starvationDetector", &D::starvationDetector)
      .object("telemetry", &D::telemetry);

  b.addClass<QLRulesResponse>(std::string(QLRulesResponse::kClassName))
      .property(
          "configuration",
          [](const QLRulesResponse& r) -> ObjectPtr<QLDeviceConfiguration> {
            return r.configuration ? std::make_shared<QLDeviceConfigurationObject>(*r.configuration)
                                   : nullptr;
          },
          [](QLRulesResponse& r, ObjectPtr<QLDeviceConfiguration> object) {
            r.configuration =
                object ? std::make_shared<const QLDeviceConfiguration>(object->record) : nullptr;
          })
      .property(
          "rulesSet", [](const QLRulesResponse& r) { return r.rulesSet; },
          [](QLRulesResponse& r, std::shared_ptr<QLRuleSet> rules) {
            r.rulesSet = std::move(rules);
          });
}

}  // namespace zanthe
