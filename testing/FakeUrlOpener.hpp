// FakeUrlOpener: a UrlOpener that opens the URLs of the schemes it is given by keeping them.
//
//   auto opener = std::make_shared<FakeUrlOpener>(std::set<std::string>{"https"});
//   EXPECT_EQ(opener->opened.size(), 1u);
//
// Read `opened` once the main queue has run; not thread-safe.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/UrlOpener.hpp"

namespace zanthe {

class FakeUrlOpener final : public UrlOpener {
 public:
  explicit FakeUrlOpener(std::set<std::string> schemes) : schemes_(std::move(schemes)) {}
  bool canOpenURL(const Url& url) const override { return schemes_.contains(url.scheme()); }
  void openURL(const Url& url) override { opened.push_back(url); }

  std::vector<Url> opened;

 private:
  std::set<std::string> schemes_;
};

}  // namespace zanthe
