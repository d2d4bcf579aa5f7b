#include "telemetry/CodableDictionary.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/CapturingLogListener.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;

std::string written(const EventDictionary& entries) {
  auto object = CodableDictionary(entries).encode();
  EXPECT_TRUE(object.has_value());
  return object ? json::encodeText(*object) : std::string();
}

TEST(CodableDictionaryTest, WritesEachKindAndLeavesOutEntriesWithoutValue) {
  const EventDictionary entries{
      {"list", PayloadValue{std::vector<std::string>{"a", "b"}}},
      {"int", PayloadValue{std::int64_t{-3}}},
      {"float", PayloadValue{0.8f}},
      {"double", PayloadValue{12.25}},
      {"text", PayloadValue{std::string("x")}},
      {"none", std::nullopt},
      {"", PayloadValue{std::string("empty key")}},
  };
  const auto object = json::parse(written(entries)).value();
  EXPECT_EQ(object.size(), 6u);
  EXPECT_FALSE(object.contains("none"));
  EXPECT_EQ(object.at("list"), json::Value::array({"a", "b"}));
  EXPECT_EQ(object.at("int"), -3);
  // A float keeps its own shortest form rather than the digits of its widened double.
  EXPECT_EQ(json::encodeText(object.at("float")), "0.8");
  EXPECT_EQ(object.at("double"), 12.25);
  EXPECT_EQ(object.at("text"), "x");
  EXPECT_EQ(object.at(""), "empty key");
}

TEST(CodableDictionaryTest, EmptyMapsAndMapsOfAbsentValuesWriteAnEmptyObject) {
  EXPECT_EQ(written({}), "{}");
  EXPECT_EQ(written({{"a", std::nullopt}}), "{}");
}

TEST(CodableDictionaryTest, ANumberThatIsNotFiniteFailsTheWritingNamingItsKey) {
  const struct {
    PayloadValue value;
  } cases[] = {
      {PayloadValue{std::numeric_limits<double>::quiet_NaN()}},
      {PayloadValue{std::numeric_limits<double>::infinity()}},
      {PayloadValue{-std::numeric_limits<float>::infinity()}},
      {PayloadValue{std::numeric_limits<float>::quiet_NaN()}},
  };
  for (const auto& c : cases) {
    const auto object = CodableDictionary({{"ok", PayloadValue{1.0}}, {"bad", c.value}}).encode();
    ASSERT_FALSE(object.has_value());
    EXPECT_EQ(object.error().domain, CodableDictionary::kErrorDomain);
    EXPECT_THAT(object.error().localizedDescription, ::testing::HasSubstr("\"bad\""));
  }
}

struct ReadCase {
  const char* json;
  std::optional<PayloadValue> expected;  // nullopt: the reading fails
};

class CodableDictionaryReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CodableDictionaryReadTest, TakesTheFirstKindThatReads) {
  const auto& c = GetParam();
  const auto value = json::parse(std::string(R"({"other":"kept","v":)") + c.json + "}").value();
  const auto read = CodableDictionary::decode(value);
  if (!c.expected) {
    EXPECT_FALSE(read.has_value()) << c.json;
    return;
  }
  ASSERT_TRUE(read.has_value()) << c.json;
  EXPECT_EQ(read->at("v"), c.expected) << c.json;
  EXPECT_EQ(read->at("other"), PayloadValue{std::string("kept")});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CodableDictionaryReadTest,
    ::testing::Values(
        ReadCase{"3", PayloadValue{std::int64_t{3}}},
        ReadCase{"-9223372036854775808", PayloadValue{std::numeric_limits<std::int64_t>::min()}},
        ReadCase{"25.0", PayloadValue{std::int64_t{25}}}, ReadCase{"3.5", PayloadValue{3.5}},
        ReadCase{"18446744073709551615", PayloadValue{18446744073709551615.0}},
        ReadCase{R"("3")", PayloadValue{std::string("3")}},
        ReadCase{R"(["a","b"])", PayloadValue{std::vector<std::string>{"a", "b"}}},
        ReadCase{"[]", PayloadValue{std::vector<std::string>{}}}, ReadCase{"true", std::nullopt},
        ReadCase{"null", std::nullopt}, ReadCase{R"({"a":1})", std::nullopt},
        ReadCase{"[1,2]", std::nullopt}, ReadCase{R"(["a",1])", std::nullopt}));

TEST(CodableDictionaryTest, ReadsAnEmptyObjectAsAnEmptyMapAndRefusesOtherLevels) {
  EXPECT_EQ(CodableDictionary::decode(json::Value::object()).value(), EventDictionary{});
  EXPECT_FALSE(CodableDictionary::decode(json::Value::array()).has_value());
  EXPECT_FALSE(CodableDictionary::decode(json::Value("text")).has_value());
}

TEST(CodableDictionaryTest, KindsWithoutPayloadFormAreLeftOutAndEachKeyIsReportedOnce) {
  LogCapture capture;
  const AnyPayloadMap entries{
      {"kept", AnyPayloadValue{std::string("yes")}},
      {"absent", std::nullopt},
      {"unwritableFlag", AnyPayloadValue{true}},
      {"unwritableInt32", AnyPayloadValue{std::int32_t{4}}},
      {"unwritableDate", AnyPayloadValue{Date{10}}},
      {"unwritableList", AnyPayloadValue{std::vector<double>{1.0}}},
      {"unwritableMap", AnyPayloadValue{json::Value::object()}},
  };
  const EventDictionary first = CodableDictionary::writable(entries);
  const EventDictionary second = CodableDictionary::writable(entries);
  const EventDictionary expected{{"kept", PayloadValue{std::string("yes")}},
                                 {"absent", std::nullopt}};
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, expected);

  std::vector<std::string> reported;
  for (const LogEvent& log : capture.events("Telemetry")) {
    EXPECT_EQ(log.level, LogLevel::debug);
    if (log.message.find("unwritable") != std::string::npos) reported.push_back(log.message);
  }
  EXPECT_EQ(reported.size(), 5u);  // once per key, not once per call
}

TEST(CodableDictionaryTest, KeysReportedOnceAreBounded) {
  LogCapture capture;
  // More new keys than the bound: whatever other tests reported before, the last ones lie past it.
  constexpr std::size_t kKeys = CodableDictionary::kReportedKeysBound + 5;
  for (std::size_t i = 0; i < kKeys; ++i) {
    const std::string key = "bounded" + std::to_string(i) + "#";
    EXPECT_TRUE(CodableDictionary::writable({{key, AnyPayloadValue{true}}}).empty());
  }
  std::size_t keyReports = 0;
  std::size_t boundReports = 0;
  for (const LogEvent& log : capture.events("Telemetry")) {
    if (log.message.find("\"bounded") != std::string::npos) ++keyReports;
    if (log.message.find("unreported") != std::string::npos) ++boundReports;
    for (std::size_t i = CodableDictionary::kReportedKeysBound; i < kKeys; ++i) {
      EXPECT_EQ(log.message.find("bounded" + std::to_string(i) + "#"), std::string::npos);
    }
  }
  EXPECT_LE(keyReports, CodableDictionary::kReportedKeysBound);
  EXPECT_LE(boundReports, 1u);
}

}  // namespace
}  // namespace zanthe
