#include <array>
#include <string>

#include <gtest/gtest.h>

#include "core/context/DeviceModel.hpp"
#include "core/context/SDKApplicationState.hpp"
#include "core/context/TriggerEngine.hpp"

namespace zanthe {
namespace {

TEST(TriggerEngineTest, RawValuesAndTextForms) {
  EXPECT_EQ(triggerEngineFromRawValue(0), TriggerEngine::ql);
  EXPECT_EQ(triggerEngineFromRawValue(1), TriggerEngine::native);
  EXPECT_EQ(triggerEngineFromRawValue(2), std::nullopt);
  EXPECT_EQ(triggerEngineFromRawValue(-1), std::nullopt);
  EXPECT_EQ(rawValue(TriggerEngine::native), 1);
  EXPECT_EQ(toString(TriggerEngine::ql), "ql");
  EXPECT_EQ(toString(TriggerEngine::native), "native");
}

TEST(TriggerEngineTest, DescriptionOtherThanExactNativeGivesQl) {
  const struct {
    const char* text;
    TriggerEngine expected;
  } cases[] = {
      {"native", TriggerEngine::native}, {"ql", TriggerEngine::ql}, {"Native", TriggerEngine::ql},
      {"NATIVE", TriggerEngine::ql},     {"", TriggerEngine::ql},   {"native ", TriggerEngine::ql},
      {"Hybrid", TriggerEngine::ql},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(triggerEngineFromDescription(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(SDKApplicationStateTest, RawValuesAndTextForms) {
  EXPECT_EQ(sdkApplicationStateFromRawValue(0), SDKApplicationState::foreground);
  ASSERT_EQ(sdkApplicationStateFromRawValue(1), SDKApplicationState::background);
  EXPECT_EQ(toString(*sdkApplicationStateFromRawValue(1)), "background");
  EXPECT_EQ(toString(SDKApplicationState::foreground), "foreground");
  EXPECT_EQ(sdkApplicationStateFromRawValue(-1), std::nullopt);
  EXPECT_EQ(sdkApplicationStateFromRawValue(2), std::nullopt);
}

TEST(DeviceModelTest, MachineFieldKeepsEveryNonZeroByte) {
  std::array<char, 256> field{};
  EXPECT_EQ(modelNameFromMachineField(field), "");
  std::string model = "iPad8,1";
  std::copy(model.begin(), model.end(), field.begin());
  EXPECT_EQ(modelNameFromMachineField(field), "iPad8,1");
  // The walk goes over the whole field: bytes after a zero are kept too.
  field[200] = 'X';
  EXPECT_EQ(modelNameFromMachineField(field), "iPad8,1X");
}

TEST(DeviceModelTest, CurrentMachineHasAName) {
  EXPECT_FALSE(deviceModelName().empty());
}

}  // namespace
}  // namespace zanthe
