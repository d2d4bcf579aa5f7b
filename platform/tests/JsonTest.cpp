/*
 * Takes JSON through both directions: text is parsed into a Value, Decoder containers read typed
 * fields from it, and KeyedEncoder with encodeText produces text again. Item and Doc plug into
 * this through their own decode and encode members, so a failure deep inside them shows how the
 * coding path is built up. Failures surface in two ways: parse, decode and decodeValue return a
 * result carrying an error, while the container methods throw DecodingException.
 */
#include "platform/Json.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zanthe::json {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A small record with the shapes real decoders use: nested object, array of objects, optional
// field, a "type" discriminator with a custom failure.
struct Item {
  std::string name;
  std::uint16_t port = 0;
  // A failed read throws out of this function, so no half-filled Item is returned. Braced
  // initialisers run left to right, so name is read before port, and an item lacking both reports
  // name.
  static Item decode(const Decoder& d) {
    auto c = d.keyed();
    return Item{c.decode<std::string>("name"), c.decode<std::uint16_t>("port")};
  }
  // Keys come out in the order of the calls, which the key-order test relies on: Item{"x", 8}
  // gives {"name":"x","port":8}.
  Value encode() const { return KeyedEncoder().encode("name", name).encode("port", port).value(); }
  bool operator==(const Item&) const = default;
};

struct Doc {
  std::string type;
  std::vector<Item> items;
  std::optional<double> radius;
  std::int64_t count = 0;
  // The order of the reads decides which error is reported when several fields are bad. The type
  // is checked before info is opened, and count is read before items; the error table depends on
  // this.
  static Doc decode(const Decoder& d) {
    auto c = d.keyed();
    Doc doc;
    doc.type = c.decode<std::string>("type");
    if (doc.type != "circle" && doc.type != "polygon") {
      // The container builds the exception and adds the key to its own path, so the error points
      // at "type" and not at the enclosing object.
      throw c.dataCorrupted("type", "Unknown type \"" + doc.type + "\".");
    }
    auto info = c.nestedKeyed("info");
    doc.count = info.decode<std::int64_t>("count");
    doc.items = info.decode<std::vector<Item>>("items");
    // A missing radius leaves the optional empty, but a present one must still be a number: "5" in
    // quotes fails with typeMismatch.
    doc.radius = c.decodeIfPresent<double>("radius");
    return doc;
  }
};

TEST(JsonTest, DecodesNestedDocument) {
  auto doc = decode<Doc>(R"({"type":"circle","info":{"count":2,"items":[{"name":"a","port":1},
      {"name":"b","port":65535}]},"radius":12.5})");
  ASSERT_TRUE(doc.has_value()) << doc.error().description();
  EXPECT_EQ(doc->count, 2);
  // 65535 is the largest value the 16-bit port can hold; the error table below tries 65536.
  EXPECT_THAT(doc->items, ElementsAre(Item{"a", 1}, Item{"b", 65535}));
  EXPECT_EQ(doc->radius, 12.5);
}

TEST(JsonTest, ErrorKindsCarryTheirCodingPath) {
  struct Case {
    const char* text;
    DecodingErrorKind kind;
    // Expected path from the root down, with array elements written as "Index n" from zero. An
    // empty path means the top-level value or the text as a whole.
    std::vector<std::string> path;
  } cases[] = {
      // Missing key: the path of the container that lacks it.
      {R"({"info":{"count":1,"items":[]}})", DecodingErrorKind::keyNotFound, {}},
      {R"({"type":"circle","info":{"items":[]}})", DecodingErrorKind::keyNotFound, {"info"}},
      {R"({"type":"circle","info":{"count":1,"items":[{"port":1}]}})",
       DecodingErrorKind::keyNotFound,
       {"info", "items", "Index 0"}},
      // Null where a value is required: the path of the value.
      {R"({"type":null,"info":{"count":1,"items":[]}})",
       DecodingErrorKind::valueNotFound,
       {"type"}},
      {R"({"type":"circle","info":null})", DecodingErrorKind::valueNotFound, {"info"}},
      {R"({"type":"circle","info":{"count":1,"items":[{"name":"a","port":1},null]}})",
       DecodingErrorKind::valueNotFound,
       {"info", "items", "Index 1"}},
      // Wrong JSON type.
      {R"({"type":7,"info":{"count":1,"items":[]}})", DecodingErrorKind::typeMismatch, {"type"}},
      {R"({"type":"circle","info":[]})", DecodingErrorKind::typeMismatch, {"info"}},
      {R"({"type":"circle","info":{"count":"1","items":[]}})",
       DecodingErrorKind::typeMismatch,
       {"info", "count"}},
      {R"({"type":"circle","info":{"count":1,"items":{}}})",
       DecodingErrorKind::typeMismatch,
       {"info", "items"}},
      {R"({"type":"circle","info":{"count":true,"items":[]}})",
       DecodingErrorKind::typeMismatch,
       {"info", "count"}},
      {R"({"type":"circle","info":{"count":1,"items":[]},"radius":"5"})",
       DecodingErrorKind::typeMismatch,
       {"radius"}},
      {R"([])", DecodingErrorKind::typeMismatch, {}},
      // Data corrupted: numbers that do not fit, custom failures, malformed text.
      {R"({"type":"circle","info":{"count":1,"items":[{"name":"a","port":65536}]}})",
       DecodingErrorKind::dataCorrupted,
       {"info", "items", "Index 0", "port"}},
      {R"({"type":"circle","info":{"count":25.5,"items":[]}})",
       DecodingErrorKind::dataCorrupted,
       {"info", "count"}},
      {R"({"type":"square","info":{"count":1,"items":[]}})",
       DecodingErrorKind::dataCorrupted,
       {"type"}},
      {R"({"type":"circle",)", DecodingErrorKind::dataCorrupted, {}},
      {"", DecodingErrorKind::dataCorrupted, {}},
      {R"({"type":"circle"} trailing)", DecodingErrorKind::dataCorrupted, {}},
  };
  for (const auto& c : cases) {
    auto doc = decode<Doc>(c.text);
    // Stops here if decoding succeeded, so error() is read only from a failed result.
    ASSERT_FALSE(doc.has_value()) << c.text;
    EXPECT_EQ(doc.error().kind, c.kind) << c.text << " -> " << doc.error().description();
    EXPECT_EQ(doc.error().codingPath, c.path) << c.text << " -> " << doc.error().description();
    EXPECT_FALSE(doc.error().message.empty());
  }
}

TEST(JsonTest, ErrorDescriptionNamesKindPathAndMessage) {
  auto r = decode<Doc>(R"({"type":"circle","info":{"count":1,"items":[{"port":1}]}})");
  ASSERT_FALSE(r.has_value());
  // The path is joined with dots after "at". When it is empty, as for the top-level failure below,
  // the "at" part is left out and the kind is followed directly by the colon.
  EXPECT_EQ(r.error().description(),
            R"(keyNotFound at info.items.Index 0: No value associated with key "name".)");
  auto top = decode<int>("x");
  ASSERT_FALSE(top.has_value());
  EXPECT_THAT(top.error().description(), HasSubstr("dataCorrupted: The given data was not valid"));
}

TEST(JsonTest, IntegersDecodeOnlyWhenExactAndInRange) {
  struct Case {
    const char* text;
    // Type-erased so that one table can hold checks for different target types.
    std::function<bool(const Value&)> decodes;
    bool ok;
  };
  // The argument's value is ignored; its type alone selects which decodeValue is called. The
  // result is reduced to success or failure.
  auto as = [](auto tag) {
    return [](const Value& v) { return decodeValue<decltype(tag)>(v).has_value(); };
  };
  // What counts is the numeric value, not the spelling: "25.0" and "1e2" are whole and decode as
  // integers, "25.5" does not. The pairs sit on either side of each limit, such as 127 and 128 for
  // int8_t. For float, 3.4e38 fits below the maximum of about 3.4028e38 and 3.5e38 does not.
  const Case cases[] = {
      {"65535", as(std::uint16_t{}), true},
      {"65536", as(std::uint16_t{}), false},
      {"-1", as(std::uint16_t{}), false},
      {"25.0", as(std::int64_t{}), true},
      {"25.5", as(std::int64_t{}), false},
      {"-128", as(std::int8_t{}), true},
      {"-129", as(std::int8_t{}), false},
      {"127.0", as(std::int8_t{}), true},
      {"128.0", as(std::int8_t{}), false},
      {"2147483648", as(std::int32_t{}), false},
      {"-2147483648", as(std::int32_t{}), true},
      {"9223372036854775807", as(std::int64_t{}), true},
      {"9223372036854775808", as(std::int64_t{}), false},
      {"18446744073709551615", as(std::uint64_t{}), true},
      {"18446744073709551616", as(std::uint64_t{}), false},  // parsed as a double: 2^64
      {"1e2", as(std::uint8_t{}), true},
      {"3.4e38", as(float{}), true},
      {"3.5e38", as(float{}), false},
      {"1.7e308", as(double{}), true},
  };
  for (const auto& c : cases) {
    auto value = parse(c.text);
    // Rows that must fail to decode still have to parse, because the range belongs to the target
    // type and is checked when decoding.
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_EQ(c.decodes(*value), c.ok) << c.text;
  }
  auto n = decodeValue<std::uint16_t>(*parse("65536"));
  EXPECT_EQ(n.error().kind, DecodingErrorKind::dataCorrupted);
  EXPECT_EQ(n.error().message, "Parsed JSON number <65536> does not fit in UInt16.");
  EXPECT_EQ(decodeValue<std::int64_t>(*parse("25.0")).value(), 25);
}

TEST(JsonTest, NullCountsAsMissing) {
  auto v = parse(R"({"a":null,"b":1})").value();
  auto c = Decoder(v).keyed();
  // contains asks for a usable value and so treats null like an absent key; containsKey tells the
  // two apart.
  EXPECT_FALSE(c.contains("a"));
  EXPECT_TRUE(c.containsKey("a"));
  EXPECT_TRUE(c.decodeNil("a"));
  EXPECT_FALSE(c.contains("z"));
  EXPECT_TRUE(c.contains("b"));
  EXPECT_EQ(c.decodeIfPresent<int>("a"), std::nullopt);
  EXPECT_EQ(c.decodeIfPresent<int>("z"), std::nullopt);
  EXPECT_EQ(c.decodeIfPresent<int>("b"), 1);
  // Asking for an optional accepts the null, whereas asking for a plain int below throws.
  EXPECT_EQ(c.decode<std::optional<int>>("a"), std::nullopt);
  try {
    c.decode<int>("a");
    FAIL() << "null decoded as a value";
  } catch (const DecodingException& e) {
    // A null is valueNotFound with the key itself in the path. An absent key would be keyNotFound
    // with the path of the container, as the error table shows.
    EXPECT_EQ(e.error().kind, DecodingErrorKind::valueNotFound);
    EXPECT_THAT(e.error().codingPath, ElementsAre("a"));
  }
  // decodeIfPresent still reports a present value of the wrong type.
  auto wrong = parse(R"({"a":"x"})").value();
  EXPECT_THROW(Decoder(wrong).keyed().decodeIfPresent<int>("a"), DecodingException);
}

TEST(JsonTest, UnkeyedCursorAdvancesAndCopiesAreIndependent) {
  auto v = parse(R"([{"type":"x"},null,3,[1,2]])").value();
  auto items = Decoder(v).unkeyed();
  EXPECT_EQ(items.count(), 4u);
  // The copy has its own index, so a caller can look at an element's "type" and then decode the
  // same element from the original.
  auto peek = items;
  EXPECT_EQ(peek.nestedKeyed().decode<std::string>("type"), "x");
  EXPECT_EQ(items.currentIndex(), 0u);  // the copy moved, not the original
  EXPECT_EQ(items.nestedKeyed().decode<std::string>("type"), "x");
  // Reading the null consumes it: the index moves from 1 to 2, where the 3 is.
  EXPECT_EQ(items.decodeIfPresent<int>(), std::nullopt);  // the null
  EXPECT_THROW(items.decode<std::string>(), DecodingException);
  EXPECT_EQ(items.currentIndex(), 2u);  // a failed read does not move on
  // Works because the failed string read above left the cursor on this element, so another type
  // can be tried.
  EXPECT_EQ(items.decode<int>(), 3);
  auto inner = items.nestedUnkeyed();
  // C++ does not fix which operand reads first, but 1 + 2 and 2 + 1 give the same sum.
  EXPECT_EQ(inner.decode<int>() + inner.decode<int>(), 3);
  // Taking the nested container already moved the outer cursor past its last element, whether or
  // not the inner one is read to its end.
  EXPECT_TRUE(items.isAtEnd());
  try {
    items.decode<int>();
    FAIL();
  } catch (const DecodingException& e) {
    EXPECT_EQ(e.error().kind, DecodingErrorKind::valueNotFound);
    // The four elements have indexes 0 to 3, so the path names the position one past the end.
    EXPECT_THAT(e.error().codingPath, ElementsAre("Index 4"));
  }
}

TEST(JsonTest, NestingDeeperThanLimitIsDataCorrupted) {
  // Builds balanced arrays, so depth alone can make them fail: a depth of 2 gives "[[]]".
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // The limit is inclusive: exactly kMaxNestingDepth levels parse, one more does not.
  EXPECT_TRUE(parse(nested(kMaxNestingDepth)).has_value());
  auto deep = parse(nested(kMaxNestingDepth + 1));
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().kind, DecodingErrorKind::dataCorrupted);
  // Far deeper input fails the same way instead of exhausting the stack.
  EXPECT_FALSE(parse(std::string(1'000'000, '[')).has_value());
  // Brackets inside strings do not count.
  std::string inString = "[\"" + std::string(2000, '[') + "\\\"\"]";
  // The escaped quote must not end the string either. The real nesting here is a single array.
  EXPECT_TRUE(parse(inString).has_value());
}

TEST(JsonTest, EncodeKeepsKeyOrderAndWritesShortestDoubles) {
  KeyedEncoder out;
  out.encode("zeta", 0.1)
      .encode("alpha", 1.0 / 3.0)
      .encode("mid", std::vector<double>{25.0, 1e21, -0.0})
      .encode("n", std::int64_t{-7})
      .encodeIfPresent("skipped", std::optional<int>())
      .encode("item", Item{"x", 8})
      .encode("when", Date::fromSecondsSinceReferenceDate(0.5));
  // The empty optional leaves its key out instead of writing null. Whole doubles keep ".0" and
  // negative zero keeps its sign, so neither turns into a plain integer. A Date is written as its
  // seconds since the reference date, here 0.5.
  EXPECT_EQ(encodeText(out.value()),
            R"({"zeta":0.1,"alpha":0.3333333333333333,"mid":[25.0,1e+21,-0.0],"n":-7,)"
            R"("item":{"name":"x","port":8},"when":0.5})");
  // Decoding and re-encoding keeps the text's order, not sorted order.
  const char* text = R"({"b":1,"a":{"d":2.5,"c":[0.1,0.2]}})";
  EXPECT_EQ(encodeText(parse(text).value()), text);
  // Every double reads back bit for bit.
  for (double d : {0.1, 0.2 + 0.1, 1e-310, 123456.789e100, 5e-324}) {
    auto back = decodeValue<double>(*parse(encodeText(encode(d))));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, d);
  }
}

TEST(JsonTest, ContainersRoundTrip) {
  // The empty vector under "b" must come back as an entry with no elements, not vanish.
  std::map<std::string, std::vector<int>> m{{"a", {1, 2}}, {"b", {}}};
  auto back = decodeValue<std::map<std::string, std::vector<int>>>(encode(m));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, m);
  auto opt = decode<std::vector<std::optional<std::string>>>(R"(["a",null])");
  ASSERT_TRUE(opt.has_value());
  // Inside an array a null keeps its place as an empty optional, and is written back as null;
  // dropping it would shift later elements.
  EXPECT_THAT(*opt, ElementsAre(std::optional<std::string>("a"), std::nullopt));
  EXPECT_EQ(encodeText(encode(*opt)), R"(["a",null])");
  // A bare number is a complete document; no enclosing object or array is needed.
  EXPECT_EQ(decode<Date>("12.25")->secondsSinceReferenceDate, 12.25);
  // A string literal must be written as text even though C++ would convert its pointer to bool
  // implicitly.
  EXPECT_EQ(encodeText(KeyedEncoder().encode("s", "lit").encode("b", true).value()),
            R"({"s":"lit","b":true})");
}

TEST(JsonTest, UuidAndUrlFromStrings) {
  auto id = decode<Uuid>(R"("6f1c2e4a-9b3d-4c5e-8f70-a1b2c3d4e5f6")");
  ASSERT_TRUE(id.has_value());
  // Parsing accepts lower-case hex digits, while encoding writes upper case, so the text may
  // differ although the value is the same.
  EXPECT_EQ(encodeText(encode(*id)), R"("6F1C2E4A-9B3D-4C5E-8F70-A1B2C3D4E5F6")");
  EXPECT_EQ(decode<Url>(R"("https://h/a")")->toString(), "https://h/a");
  struct Case {
    const char* text;
    DecodingErrorKind kind;
  } failures[] = {
      {R"({"id":"not-a-uuid","url":"https://h"})", DecodingErrorKind::dataCorrupted},
      {R"({"id":"6f1c2e4a-9b3d-4c5e-8f70-a1b2c3d4e5f6","url":""})",
       DecodingErrorKind::dataCorrupted},
      {R"({"id":"6f1c2e4a-9b3d-4c5e-8f70-a1b2c3d4e5f6","url":"a b"})",
       DecodingErrorKind::dataCorrupted},
      {R"({"id":7,"url":"https://h"})", DecodingErrorKind::typeMismatch},
  };
  // Each row has one bad field. The rows with a bad url carry a valid id, since id is read first
  // and would otherwise hide the url's failure.
  for (const auto& c : failures) {
    auto v = parse(c.text).value();
    auto keyed = Decoder(v).keyed();
    try {
      keyed.decode<Uuid>("id");
      keyed.decode<Url>("url");
      ADD_FAILURE() << c.text;
    } catch (const DecodingException& e) {
      EXPECT_EQ(e.error().kind, c.kind) << c.text;
      // One path element means the error is tied to the field's key, even though the string was
      // read correctly and failed only on conversion.
      EXPECT_EQ(e.error().codingPath.size(), 1u) << c.text;
    }
  }
}

TEST(JsonTest, InvalidUtf8IsRejectedOnParseAndReplacedOnEncode) {
  // The byte 0xFF cannot occur in UTF-8 at any position.
  std::string bad = "\"\xff\"";
  EXPECT_EQ(parse(bad).error().kind, DecodingErrorKind::dataCorrupted);
  // Encoding returns text rather than an error, so the bad byte is replaced by U+FFFD, the three
  // bytes EF BF BD.
  EXPECT_EQ(encodeText(Value(std::string("a\xff"))), "\"a\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace zanthe::json
