#include "network/EventApiExchange.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/Json.hpp"

namespace zanthe {
namespace {

// A reply type that needs a key, to show the decoding rules apart from UnitResponse's.
struct Keyed {
  int n = 0;
  static Keyed decode(const json::Decoder& decoder) { return {decoder.keyed().decode<int>("n")}; }
  bool operator==(const Keyed&) const = default;
};

HttpExchange answer(int status, std::optional<std::string> body) {
  return HttpExchange{.response = HttpResponse{status, {}}, .body = std::move(body)};
}

// What an outcome reads as: "void", "decodable", "fatal <description>", or the failure's text.
template <class T>
std::string outcomeText(const EventApiOutcome<T>& outcome) {
  if (!outcome) return "failure " + ApiError::describe(outcome.error());
  if (const ApiError* fatal = outcome->fatalError()) return "fatal " + fatal->description();
  return outcome->isVoid() ? "void" : "decodable";
}

TEST(EventApiExchangeTest, MapsAnswersInRuleOrder) {
  const struct {
    const char* name;
    HttpExchange exchange;
    std::string keyed;
    std::string unit;
  } cases[] = {
      {"transport error wins over a status",
       {.response = HttpResponse{200, {}}, .body = "{}", .error = Error{"HttpSession", 7, "down"}},
       "failure down",
       "failure down"},
      {"no response",
       {.body = "{}"},
       "failure VeltrixApiError.unexpectedResponse",
       "failure VeltrixApiError.unexpectedResponse"},
      {"204 empty", answer(204, ""), "void", "void"},
      {"204 absent body", answer(204, std::nullopt), "void", "void"},
      {"204 with a body", answer(204, "x"), "failure VeltrixApiError.unexpectedData", "decodable"},
      {"200 without body", answer(200, std::nullopt), "failure VeltrixApiError.noData",
       "decodable"},
      {"200 {}", answer(200, "{}"), "failure keyNotFound: No value associated with key \"n\".",
       "decodable"},
      {"200 empty", answer(200, ""), "failure", "decodable"},
      {"201 keyed body", answer(201, R"({"n":3})"), "decodable", "decodable"},
      {"429", answer(429, ""), "failure VeltrixApiError.tooManyRequests",
       "failure VeltrixApiError.tooManyRequests"},
      {"408 is retried", answer(408, ""), "failure VeltrixApiError.restResponse: 408",
       "failure VeltrixApiError.restResponse: 408"},
      {"404", answer(404, R"({"n":1})"), "fatal VeltrixApiError.restResponse: 404",
       "fatal VeltrixApiError.restResponse: 404"},
      {"400", answer(400, ""), "fatal VeltrixApiError.restResponse: 400",
       "fatal VeltrixApiError.restResponse: 400"},
      {"302", answer(302, ""), "failure VeltrixApiError.restResponse: 302",
       "failure VeltrixApiError.restResponse: 302"},
      {"503", answer(503, ""), "failure VeltrixApiError.restResponse: 503",
       "failure VeltrixApiError.restResponse: 503"},
  };
  for (const auto& c : cases) {
    const std::string keyed = outcomeText(mapEventApiExchange<Keyed>(c.exchange));
    // Decoder texts vary in detail; the failure kind is what the rule decides.
    EXPECT_EQ(keyed.substr(0, c.keyed.size()), c.keyed) << c.name;
    EXPECT_EQ(outcomeText(mapEventApiExchange<UnitResponse>(c.exchange)), c.unit) << c.name;
  }
}

TEST(EventApiExchangeTest, DecodesTheBodyOfA2xx) {
  const auto outcome = mapEventApiExchange<Keyed>(answer(200, R"({"n":5,"other":true})"));
  ASSERT_TRUE(outcome);
  ASSERT_NE(outcome->decoded(), nullptr);
  EXPECT_EQ(outcome->decoded()->n, 5);
}

TEST(ApiErrorTest, Descriptions) {
  const struct {
    ApiError error;
    const char* text;
  } cases[] = {
      {ApiError::restResponse(404), "VeltrixApiError.restResponse: 404"},
      {ApiError::noData(), "VeltrixApiError.noData"},
      {ApiError::unexpectedData(), "VeltrixApiError.unexpectedData"},
      {ApiError::unexpectedResponse(), "VeltrixApiError.unexpectedResponse"},
      {ApiError::tooManyRequests(), "VeltrixApiError.tooManyRequests"},
      {ApiError::unexpectedBehaviour(std::make_exception_ptr(ApiError::restResponse(503))),
       "VeltrixApiError.unexpectedBehaviour: VeltrixApiError.restResponse: 503"},
      {ApiError::unexpectedBehaviour(
           std::make_exception_ptr(ErrorException(Error{"Store", 1, "disk full"}))),
       "VeltrixApiError.unexpectedBehaviour: disk full"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.description(), c.text);
    EXPECT_STREQ(c.error.what(), c.text);
    EXPECT_EQ(apiErrorKindFromString(toString(c.error.kind())), c.error.kind());
  }
}

}  // namespace
}  // namespace zanthe
