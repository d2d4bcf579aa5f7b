/*
 * Checks that an event's identity rests on its identifier alone and that priorities convert to
 * text and back.
 */
#include "core/event_bus/Event.hpp"

#include <unordered_set>

#include <gtest/gtest.h>

#include "platform/Uuid.hpp"

namespace zanthe {
namespace {

TEST(EventTest, IdentityIsTheGeneratedUpperCaseId) {
  const Event first("sdkInit", std::nullopt, Event::Priority::high, Date{10});
  const Event second("sdkInit", std::nullopt, Event::Priority::high, Date{10});
  // All arguments are the same, so the generated identifiers must make the difference.
  EXPECT_NE(first, second);
  EXPECT_TRUE(Uuid::fromString(first.eventId()).has_value());
  // Parsing and printing again must change nothing, which proves the identifier already has the
  // form Uuid writes.
  EXPECT_EQ(first.eventId(), Uuid::fromString(first.eventId())->toString());
  EXPECT_EQ(first.identifier(), first.eventId());

  // Type, payload, priority and time all differ from the first event; the reused identifier still
  // makes them equal.
  const Event copy("other", first.eventId(), CustomPayload{}, Event::Priority::normal, Date{0});
  EXPECT_EQ(copy, first);
  std::unordered_set<Event> set{first, second, copy};
  // Three events go in, but copy equals first and is dropped, leaving 2.
  EXPECT_EQ(set.size(), 2u);
  // An empty payload is a payload, not the absence of one.
  EXPECT_TRUE(copy.payload().has_value());
  EXPECT_FALSE(first.payload().has_value());
}

TEST(EventTest, PriorityText) {
  EXPECT_EQ(toString(Event::Priority::high), "high");
  EXPECT_EQ(toString(Event::Priority::normal), "normal");
  EXPECT_EQ(fromString<Event::Priority>("high"), Event::Priority::high);
  EXPECT_EQ(fromString<Event::Priority>("normal"), Event::Priority::normal);
  EXPECT_EQ(fromString<Event::Priority>("low"), std::nullopt);
}

}  // namespace
}  // namespace zanthe
