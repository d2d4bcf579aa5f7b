/*
 * Decodes JSON arrays of actions into ZoneAction values and checks the list as a whole: order and
 * repeats are kept, keys that do not belong to an element's type are ignored, and one faulty
 * element fails the entire list. The array text is first wrapped in an object, because the coding
 * reads its list from a key of a container.
 */
#include <gtest/gtest.h>

#include "platform/Json.hpp"
#include "zones/actions/ZoneAction.hpp"

namespace zanthe {
namespace {

// Gives json::decode a type to build, so that decodeFromContainer can be reached from plain JSON
// text.
struct ActionList {
  std::vector<ZoneAction> actions;
  static ActionList decode(const json::Decoder& decoder) {
    return ActionList{ZoneActionCoding::decodeFromContainer(decoder.keyed(), "actions")};
  }
};

std::expected<ActionList, json::DecodingError> decodeActions(const std::string& array) {
  // The text is pasted in as it is, so "[]" becomes {"actions": []}, and callers can also pass
  // something other than an array.
  return json::decode<ActionList>(R"({"actions": )" + array + "}");
}

TEST(ZoneActionTest, KindsAndOrderAreKept) {
  const auto decoded = decodeActions(R"([
      {"type": "message", "title": "", "message": "", "url": "https://ignored.example"},
      {"type": "url", "url": "/relative/path?x=1", "title": "ignored"},
      {"type": "message", "title": "T", "message": "M"},
      {"type": "message", "title": "T", "message": "M"}])");
  ASSERT_TRUE(decoded) << decoded.error().description();
  const auto& actions = decoded->actions;
  ASSERT_EQ(actions.size(), 4u);
  EXPECT_EQ(actionType(actions[0]), ZoneActionType::message);
  EXPECT_EQ(actionType(actions[1]), ZoneActionType::url);
  EXPECT_EQ(std::get<MessageZoneAction>(actions[0]).title, "");
  EXPECT_EQ(std::get<MessageZoneAction>(actions[0]).message, "");
  // A relative URL is kept as written, while an empty one is refused in the test below.
  EXPECT_EQ(std::get<UrlZoneAction>(actions[1]).url.toString(), "/relative/path?x=1");
  EXPECT_EQ(std::get<MessageZoneAction>(actions[3]).message, "M");
  EXPECT_TRUE(decodeActions("[]").value().actions.empty());
}

TEST(ZoneActionTest, FaultyElementsFailTheList) {
  struct Case {
    const char* array;
    json::DecodingErrorKind kind;
  };
  // The first two cases replace the array itself, the others put a bad element in it. "Message" is
  // refused because type texts are case-sensitive. In the last case a valid first element does not
  // save the list.
  const Case cases[] = {
      {"{}", json::DecodingErrorKind::typeMismatch},
      {"null", json::DecodingErrorKind::valueNotFound},
      {"[null]", json::DecodingErrorKind::valueNotFound},
      {"[3]", json::DecodingErrorKind::typeMismatch},
      {R"([{"title": "T", "message": "M"}])", json::DecodingErrorKind::keyNotFound},
      {R"([{"type": null, "title": "T", "message": "M"}])", json::DecodingErrorKind::valueNotFound},
      {R"([{"type": 1}])", json::DecodingErrorKind::typeMismatch},
      {R"([{"type": "Message", "title": "T", "message": "M"}])",
       json::DecodingErrorKind::dataCorrupted},
      {R"([{"type": "message", "title": "T"}])", json::DecodingErrorKind::keyNotFound},
      {R"([{"type": "message", "title": 1, "message": "M"}])",
       json::DecodingErrorKind::typeMismatch},
      // A URL element is never tried as a message.
      {R"([{"type": "url", "title": "T", "message": "M"}])", json::DecodingErrorKind::keyNotFound},
      {R"([{"type": "url", "url": 5}])", json::DecodingErrorKind::typeMismatch},
      {R"([{"type": "url", "url": ""}])", json::DecodingErrorKind::dataCorrupted},
      {R"([{"type": "message", "title": "T", "message": "M"}, {"type": "url"}])",
       json::DecodingErrorKind::keyNotFound},
  };
  for (const auto& c : cases) {
    const auto decoded = decodeActions(c.array);
    ASSERT_FALSE(decoded) << c.array;
    EXPECT_EQ(decoded.error().kind, c.kind) << c.array << ": " << decoded.error().description();
  }
}

}  // namespace
}  // namespace zanthe
