/*
 * Runs two host-side adapters against lambdas that append to a local vector, so each test compares
 * what the adapter handed on with what was expected. One adapter filters URLs by scheme before
 * calling the host's function; the other turns notices into lines of text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/HostUrlOpener.hpp"
#include "platform/LinuxUserNotices.hpp"

namespace zanthe {
namespace {

TEST(HostUrlOpener, OpensOnlyTheHostsSchemesThroughTheHostsFunction) {
  std::vector<std::string> opened;
  HostUrlOpener opener({"HTTPS", "mailto"},
                       [&](const Url& url) { opened.push_back(url.toString()); });
  struct Case {
    const char* url;
    bool opens;
  };
  // Scheme matching ignores case on both sides: the list's "HTTPS" accepts "https" and "HTTPS". It
  // compares whole schemes, so "http" is refused although "HTTPS" begins with it.
  for (const auto& [text, opens] : std::vector<Case>{{"https://example.org/a", true},
                                                     {"HTTPS://example.org/b", true},
                                                     {"mailto:desk@example.org", true},
                                                     {"http://example.org/c", false},
                                                     {"file:///etc/passwd", false},
                                                     {"tel:+15550100", false}}) {
    const Url url = *Url::parse(text);
    EXPECT_EQ(opener.canOpenURL(url), opens) << text;
    opener.openURL(url);  // refused ones are not handed on
  }
  EXPECT_EQ(opened.size(), 3u);

  // With a null function nothing can be opened, so even a listed scheme gets false.
  HostUrlOpener none({"https"}, nullptr);
  EXPECT_FALSE(none.canOpenURL(*Url::parse("https://example.org/")));
}

TEST(LinuxUserNotices, WritesEachNoticeAsALineWithoutTheUrlsDetails) {
  std::vector<std::string> lines;
  LinuxUserNotices notices([&](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(notices.applicationState(), ApplicationState::active);
  EXPECT_EQ(notices.presentAlert("Hi", "there"), AlertOutcome::shown);
  // Of the URL, just the scheme may reach the line: host and "?id=7" are dropped.
  notices.presentLocalNotification(
      {.body = "Yard Guide has opened a webpage", .url = Url::parse("https://example.org/?id=7")});
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Alert: Hi: there",
                       "Local notification: Yard Guide has opened a webpage [https link]"}));
}

}  // namespace
}  // namespace zanthe
