#include "telemetry/EventCoding.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace zanthe {
namespace {

std::vector<std::string> keysOf(const json::Value& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST(EventCodingTest, WritesTheMembersInOrderAndPayloadOnlyWhenThereIsOne) {
  const struct {
    std::optional<CustomPayload> payload;
    std::vector<std::string> keys;
    const char* payloadText;
  } cases[] = {
      {std::nullopt, {"eventPriority", "eventType", "eventId", "timestamp"}, nullptr},
      {CustomPayload{}, {"eventPriority", "eventType", "eventId", "timestamp", "payload"}, "{}"},
      {CustomPayload{{{"gone", std::nullopt}}},
       {"eventPriority", "eventType", "eventId", "timestamp", "payload"},
       "{}"},
      {CustomPayload{{{"cause", PayloadValue{std::string("paging")}}}},
       {"eventPriority", "eventType", "eventId", "timestamp", "payload"},
       R"({"cause":"paging"})"},
  };
  for (const auto& c : cases) {
    const Event event("rulesDownloadRequested", c.payload, Event::Priority::high, Date{});
    const auto object = encodeEvent(event).value();
    EXPECT_EQ(keysOf(object), c.keys);
    EXPECT_EQ(object.at("eventPriority"), "high");
    EXPECT_EQ(object.at("eventId"), event.eventId());
    if (c.payloadText) {
      EXPECT_EQ(json::encodeText(object.at("payload")), c.payloadText);
    }
  }
}

TEST(EventCodingTest, TimestampIsSecondsSince1970WithFraction) {
  const struct {
    double unixSeconds;
    const char* text;
  } cases[] = {{0.0, "0.0"}, {0.5, "0.5"}, {1767225600.25, "1767225600.25"}};
  for (const auto& c : cases) {
    const Event event("t", std::nullopt, Event::Priority::normal,
                      Date::fromUnixTime(c.unixSeconds));
    EXPECT_EQ(json::encodeText(encodeEvent(event).value().at("timestamp")), c.text);
  }
}

TEST(EventCodingTest, FreshEventsHaveDistinctUpperCaseIdentifiers) {
  const Event a("t", std::nullopt, Event::Priority::normal, Date{});
  const Event b("t", std::nullopt, Event::Priority::normal, Date{});
  EXPECT_NE(a, b);
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  EXPECT_TRUE(std::regex_match(a.eventId(), form)) << a.eventId();
}

TEST(EventCodingTest, AnEventReadBackFromItsJsonIsTheSameEvent) {
  const Event event("batteryLevel",
                    CustomPayload{{{"batteryLevel", PayloadValue{std::int64_t{1}}},
                                   {"batteryState", PayloadValue{std::string("full")}},
                                   {"list", PayloadValue{std::vector<std::string>{"x"}}},
                                   {"ratio", PayloadValue{0.25}}}},
                    Event::Priority::normal, Date::fromUnixTime(1700000000.5));
  const auto back = json::decode<Event>(json::encodeText(encodeEvent(event).value())).value();
  EXPECT_EQ(back, event);
  EXPECT_EQ(back.eventType(), event.eventType());
  EXPECT_EQ(back.eventPriority(), event.eventPriority());
  EXPECT_EQ(back.timestamp(), event.timestamp());
  EXPECT_EQ(back.payload(), event.payload());
}

TEST(EventCodingTest, AnUnwritablePayloadNumberFailsTheEvent) {
  const Event event("t", CustomPayload{{{"speed", PayloadValue{std::nan("")}}}},
                    Event::Priority::normal, Date{});
  EXPECT_FALSE(encodeEvent(event).has_value());
}

TEST(EventCodingTest, ReadingNeedsTheFourMembersAValidPriorityAndAnObjectPayload) {
  const char* head = R"("eventType":"t","eventId":"ID","timestamp":1)";
  const struct {
    std::string json;
    bool reads;
    bool hasPayload;
  } cases[] = {
      {std::string(R"({"eventPriority":"normal",)") + head + "}", true, false},
      {std::string(R"({"eventPriority":"high","unknown":true,)") + head + "}", true, false},
      {std::string(R"({"eventPriority":"normal","payload":{},)") + head + "}", true, true},
      {std::string(R"({"eventPriority":"low",)") + head + "}", false, false},
      {std::string(R"({"eventPriority":"normal","payload":null,)") + head + "}", false, false},
      {std::string(R"({"eventPriority":"normal","payload":[],)") + head + "}", false, false},
      {std::string(R"({"eventPriority":"normal","payload":{"f":false},)") + head + "}", false,
       false},
      {R"({"eventPriority":"normal","eventType":"t","timestamp":1})", false, false},
      {R"({"eventPriority":"normal","eventType":"t","eventId":"ID","timestamp":"1"})", false,
       false},
  };
  for (const auto& c : cases) {
    const auto event = json::decode<Event>(c.json);
    ASSERT_EQ(event.has_value(), c.reads) << c.json;
    if (!event) continue;
    EXPECT_EQ(event->eventId(), "ID");
    EXPECT_EQ(event->payload().has_value(), c.hasPayload) << c.json;
  }
}

}  // namespace
}  // namespace zanthe
