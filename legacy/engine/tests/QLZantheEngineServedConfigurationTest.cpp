// The engine against the whole backend rig: the device configuration that comes with the rule set
// is applied as it arrives — the framework's engine saved as the trigger engine, telemetry
// started and uploading to the rig, and the session log switched as the configuration says,
// written to owner-only files in an owner-only folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>

#include "core/context/ZantheSDKContext.hpp"
#include "core/logging/QLSessionLogger.hpp"
#include "legacy/engine/QLZantheEngine.hpp"
#include "legacy/engine/tests/EngineQueuePumping.hpp"
#include "legacy/infrastructure/logging/QLAppendLogToFile.hpp"
#include "legacy/infrastructure/logging/QLSessionLogFile.hpp"
#include "legacy/infrastructure/notation/QLClassMaps.hpp"
#include "legacy/infrastructure/notation/QLPlatformClassMapper.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/provider/QLNotationRuleSetSerializer.hpp"
#include "persistence/DataController.hpp"
#include "platform/Json.hpp"
#include "platform/LocationSimulator.hpp"
#include "platform/MainQueue.hpp"
#include "telemetry/ProductApiTelemetryUploader.hpp"
#include "telemetry/Telemetry.hpp"
#include "testing/FakeSecretStore.hpp"
#include "testing/InMemoryUserDefaults.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/SdkBackend.hpp"
#include "testing/TemporaryDirectory.hpp"
#include "testing/TestSdkContext.hpp"

namespace zanthe {
namespace {

using testing_engine::kWait;
using testing_engine::pumpUntil;
using testing_engine::settle;

constexpr const char* kApiKey = "served-configuration-key";

unsigned modeOf(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 0777;
}

std::string yardRuleSetNotation() {
  auto fence =
      std::make_shared<QLRuleFence>("fence-1", "Yard", QLFence::kHighAccuracy,
                                    std::make_shared<QLCircle>(QLPoint(13.405, 52.52), 100.0));
  const auto set = QLRuleSet::ruleSetWithRules(
      {QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(fence), QLArray::Items{})});
  return QLNotationRuleSetSerializer().encode(*set).value();
}

// The same reply as a peer writes it: every class under the peer's name from the built-in class
// maps, and the document marked as the peer's.
std::string inPeerClassNames(const std::string& notation) {
  QLPlatformClassMapper mapper;
  EXPECT_TRUE(mapper.registerPlatformClassMappingsFromJSON(QLFoundationClassMapText()).has_value());
  EXPECT_TRUE(
      mapper.registerPlatformClassMappingsFromJSON(QLApplicationModelClassMapText()).has_value());
  std::map<std::string, std::string> peerName;
  const auto maps = mapper.platformClassNameMaps();
  for (const auto& [peer, native] : maps.at("Java")) {
    peerName.emplace(native, peer);
  }
  auto document = nlohmann::json::parse(notation);
  const auto rename = [&](auto& self, nlohmann::json& node) -> void {
    if (node.is_object()) {
      if (auto found = node.find("@class"); found != node.end() && found->is_string()) {
        // A peer class stands for a native class and its mutable form ("NSArray" and
        // "NSMutableArray" are both "java.util.ArrayList"); the map reads back one of them.
        auto native = found->get<std::string>();
        if (!peerName.contains(native) && native.starts_with("NSMutable")) native.erase(2, 7);
        const auto peer = peerName.find(native);
        EXPECT_NE(peer, peerName.end()) << *found;
        if (peer != peerName.end()) *found = peer->second;
      }
      for (auto& [key, value] : node.items()) self(self, value);
    } else if (node.is_array()) {
      for (auto& value : node) self(self, value);
    }
  };
  rename(rename, document);
  document["@platform"] = "Java";
  return document.dump();
}

struct ServedCase {
  const char* name;
  bool sessionLogging;
};

class QLZantheEngineServedConfigurationTest : public ::testing::TestWithParam<ServedCase> {
 protected:
  void SetUp() override {
    ZantheSDKContext::setShared(makeTestSdkContext(Uuid::random()));
    // No writer of the test's own: the engine installs the file writer when logging is on.
    QLSessionLogger::setWriter(nullptr);
    QLSessionLogger::setSDKLoggingEnabled(false);
    QLDocumentsDirectory::setOverride(documents());
    Telemetry::stop();
    // The service's own uploader, through the product API to the configured endpoint (another
    // test of this process may have replaced it).
    Telemetry::shared()->setUploader(std::make_shared<ProductApiTelemetryUploader>());
    rig_ = SdkBackend::start({.apiKey = kApiKey, .sessionLogging = GetParam().sessionLogging});
    ASSERT_NE(rig_, nullptr);
    rig_->serveRuleSetNotation(yardRuleSetNotation());
  }

  void TearDown() override {
    if (engine_) {
      engine_->logOut();
      settle();
    }
    engine_.reset();
    settle();
    Telemetry::stop();
    Telemetry::shared()->clearAllData();
    QLSessionLogger::setWriter(nullptr);
    QLSessionLogger::setSDKLoggingEnabled(false);
    QLDocumentsDirectory::setOverride(std::nullopt);
    ZantheSDKContext::setShared(nullptr);
  }

  std::filesystem::path documents() const { return folder_.path() / "Documents"; }

  void startAuthenticated() {
    QLZantheEngine::Environment env;
    env.dataDirectory = folder_.path() / "data";
    env.mainQueue = MainQueue::shared();
    env.clock = clock_;
    env.timers = timers_;
    env.locationManager = LocationSimulator::create(*timers_, MainQueue::shared());
    env.userDefaults = std::make_shared<InMemoryUserDefaults>();
    env.secretStore = std::make_shared<FakeSecretStore>();
    env.globalConfigurationUrl = rig_->globalUrl();
    env.hostInfo = {{"UIBackgroundModes", {"location"}}};
    auto made = QLZantheEngine::create(std::move(env));
    ASSERT_TRUE(made.has_value()) << made.error().localizedDescription;
    engine_ = std::move(*made);
    engine_->authenticateWithCredentials(QLCredentials::credentialsWithApiKey(kApiKey));
    ASSERT_TRUE(pumpUntil([&] {
      return engine_->authenticationStateProperty().get() == QLAuthenticationStateAuthenticated;
    }));
    ASSERT_TRUE(pumpUntil([&] { return engine_->ruleSetProvider()->currentRuleSet() != nullptr; }));
    settle();
  }

  TemporaryDirectory folder_;
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
  std::shared_ptr<ManualTimerService> timers_ = std::make_shared<ManualTimerService>(*clock_);
  std::unique_ptr<SdkBackend> rig_;
  std::shared_ptr<QLZantheEngine> engine_;
};

TEST_P(QLZantheEngineServedConfigurationTest, TheServedConfigurationIsApplied) {
  startAuthenticated();
  EXPECT_EQ(engine_->deviceConfiguration(), rig_->deviceConfiguration());

  // The framework's own engine is saved for the next start.
  std::promise<std::expected<ZantheSDKConfiguration, Error>> stored;
  engine_->dataController().getSDKConfiguration(
      [&](auto result) { stored.set_value(std::move(result)); });
  const auto saved = stored.get_future().get();
  ASSERT_TRUE(saved.has_value()) << saved.error().localizedDescription;
  EXPECT_EQ(saved->triggerEngine(), TriggerEngine::ql);

  // Telemetry runs and the rig takes its uploads: the events of the next download arrive.
  EXPECT_TRUE(Telemetry::shared()->isEnabled());
  EXPECT_EQ(ZantheSDKContext::shared()->configuration().telemetryEndpoint.toString(),
            rig_->telemetryUrl());
  engine_->ruleSetProvider()->refreshRuleSet();
  ASSERT_TRUE(pumpUntil([&] { return rig_->ruleSetRequests().size() >= 2; }));
  ASSERT_TRUE(pumpUntil([&] { return !engine_->ruleSetProvider()->isUpdating(); }));
  settle();
  Telemetry::shared()->flushAllWaiting(kWait);
  ASSERT_TRUE(pumpUntil([&] {
    for (const auto& request : rig_->telemetryRequests()) {
      if (request.body.find("rulesDownloadBegin") != std::string::npos) return true;
    }
    return false;
  }));

  EXPECT_EQ(QLSessionLogger::isSDKLoggingEnabled(), GetParam().sessionLogging);
  const auto file = documents() / QLSessionLogFile::getFileNameWithSuffix(
                                      QLSessionLogger::kSDKLogSuffix,
                                      ZantheSDKContext::shared()->installRef().toString());
  if (GetParam().sessionLogging) {
    // The download above wrote its lines.
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(documents()), 0700u);
    EXPECT_GT(std::filesystem::file_size(file), 0u);
  } else {
    EXPECT_FALSE(std::filesystem::exists(file)) << file;
  }
}

// A peer backend names the classes in its own terms; the engine reads its reply through the
// class maps and applies it the same.
TEST_P(QLZantheEngineServedConfigurationTest, AReplyInThePeersClassNamesIsAppliedTheSame) {
  const QLNotationRuleSetSerializer serializer;
  const QLRulesResponse response(
      serializer.decode(yardRuleSetNotation()).value(),
      std::make_shared<const QLDeviceConfiguration>(rig_->deviceConfiguration()));
  rig_->serveRuleSetNotation(inPeerClassNames(serializer.encodeResponse(response).value()));
  startAuthenticated();
  EXPECT_EQ(engine_->deviceConfiguration(), rig_->deviceConfiguration());
  const auto ruleSet = engine_->ruleSetProvider()->currentRuleSet();
  ASSERT_NE(ruleSet, nullptr);
  ASSERT_EQ(ruleSet->fences().size(), 1u);
  EXPECT_EQ(ruleSet->fences().front()->ID(), std::optional<std::string>("fence-1"));
}

INSTANTIATE_TEST_SUITE_P(SessionLog, QLZantheEngineServedConfigurationTest,
                         ::testing::Values(ServedCase{"On", true}, ServedCase{"Off", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zanthe
