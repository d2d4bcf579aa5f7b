/*
 * Exercises four independent helpers with literal expectations: an observer list, a four-byte
 * integer codec, a printer that aligns keys, and containers keyed by index paths. The observer
 * test has its listeners append to one shared log, so the order of calls, repeated calls and
 * missing calls can all be checked by comparing a single vector. The other tests call free
 * functions or fill a local container and compare the result, so no state passes from one test to
 * the next.
 */
#include "legacy/infrastructure/observables/QLObservable.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "legacy/infrastructure/notation/QLIndexPathCollection.hpp"
#include "legacy/infrastructure/observables/QLEndianBytes.hpp"
#include "legacy/infrastructure/observables/QLFormatDescriptionDictionary.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;

class Listener {
 public:
  virtual ~Listener() = default;
  virtual void changed(const std::string& what) = 0;
};

class Recording : public Listener {
 public:
  explicit Recording(std::vector<std::string>* log, std::string name) : log_(log), name_(name) {}
  void changed(const std::string& what) override { log_->push_back(name_ + ":" + what); }

 private:
  // Borrowed, so the log must outlive each recorder; the test declares it before the recorders for
  // that reason.
  std::vector<std::string>* log_;
  std::string name_;
};

TEST(QLObservableTest, MessageReachesEachLiveObserverOnceInOrder) {
  QLObservable<Listener> subject;
  std::vector<std::string> log;
  auto a = std::make_shared<Recording>(&log, "a");
  auto b = std::make_shared<Recording>(&log, "b");
  subject.notifyObservers([](Listener& l) { l.changed("nobody"); });
  subject.addObserver(a);
  subject.addObserver(b);
  // A second registration must neither add an entry nor move the first one: "a:1" is logged once
  // and still ahead of "b:1".
  subject.addObserver(a);
  subject.notifyObservers([](Listener& l) { l.changed("1"); });
  // This drops the last strong reference, so the subject may hold its observers only weakly; an
  // owning list would still log "b:2".
  b.reset();  // gone without removing itself
  subject.notifyObservers([](Listener& l) { l.changed("2"); });
  subject.removeObserver(a);
  subject.notifyObservers([](Listener& l) { l.changed("3"); });
  EXPECT_THAT(log, ElementsAre("a:1", "b:1", "a:2"));
}

struct EndianCase {
  std::int64_t value;
  std::int64_t order;
  QLEndianBytes bytes;
  // Kept apart from value because only the low 32 bits are written and they are read back as
  // signed: 0x180000000 loses its top bit, leaves 80 00 00 00 and returns as -2147483648.
  std::int64_t readBack;
};

TEST(QLEndianBytesTest, WritesAndReadsFourBytes) {
  const EndianCase cases[] = {
      {0x01020304, QLByteOrderLittleEndian, {0x04, 0x03, 0x02, 0x01}, 0x01020304},
      {0x01020304, QLByteOrderBigEndian, {0x01, 0x02, 0x03, 0x04}, 0x01020304},
      {0x01020304, 7, {0x01, 0x02, 0x03, 0x04}, 0x01020304},  // any other code is big-endian
      {-1, QLByteOrderLittleEndian, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {-1, QLByteOrderBigEndian, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {0x1'8000'0000LL, QLByteOrderBigEndian, {0x80, 0x00, 0x00, 0x00}, -2147483648LL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto bytes = QLCreateEndianBytesFromInteger(c.value, c.order);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, c.bytes);
    EXPECT_EQ(QLCreateIntegerFromEndianBytes(bytes->data(), c.order), c.readBack);
  }
}

TEST(QLEndianBytesTest, NoByteOrderGivesNothing) {
  EXPECT_FALSE(QLCreateEndianBytesFromInteger(5, QLByteOrderNone));
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  EXPECT_EQ(QLCreateIntegerFromEndianBytes(bytes, QLByteOrderNone), 0);
  EXPECT_EQ(QLHostEndianness(), QLByteOrderLittleEndian);
  EXPECT_EQ(QLCreateIntegerFromBytes(QLCreateBytesFromInteger(-123456)->data()), -123456);
}

TEST(QLFormatDescriptionDictionaryTest, PadsKeysToTheLongest) {
  EXPECT_EQ(QLFormatDescriptionDictionary({{"a", "1"}, {"long", "2"}}), "a   : 1\nlong: 2\n");
  EXPECT_EQ(QLFormatDescriptionDictionary({}), "");
  // "é" is one UTF-16 unit in two UTF-8 bytes; "😀" is two units.
  EXPECT_EQ(QLFormatDescriptionDictionary({{"é", "x"}, {"abc", "y"}}), "é  : x\nabc: y\n");
  // The width is that of "abc", three units, so the two-unit emoji gets one space where the
  // one-unit "é" gets two.
  EXPECT_EQ(QLFormatDescriptionDictionary({{"😀", "x"}, {"abc", "y"}}), "😀 : x\nabc: y\n");
}

TEST(QLIndexPathCollectionTest, EnumeratesMemberPathsDepthFirst) {
  QLIndexPathMap map;
  map.setObject(std::string("deep"), {0, 2, 1});
  // Stored after its descendant {0, 2, 1}, yet a node's own object is visited before those below
  // it, so the order of insertion does not show.
  map.setObject(std::string("top"), {0});
  map.setObject(std::string("other"), {3});
  // Setting an object at a path in use replaces the old one, which is why the count below is 3
  // after four calls.
  map.setObject(std::string("top again"), {0});
  std::vector<std::string> seen;
  map.enumerateIndicesUsingBlock([&](const QLIndexPath& path, const QLAny& object) {
    std::string p;
    for (auto i : path) p += std::to_string(i) + ".";
    seen.push_back(p + std::get<std::string>(object));
  });
  EXPECT_THAT(seen, ElementsAre("0.top again", "0.2.1.deep", "3.other"));
  EXPECT_EQ(map.count(), 3u);
  EXPECT_EQ(map.objectForIndexPath({0, 2}), nullptr);  // an inner node is no member

  QLIndexPathSet set;
  set.addIndexPath({1, 1});
  set.addIndexPath({1, 1});
  EXPECT_EQ(set.count(), 1u);
  EXPECT_TRUE(set.containsIndexPath({1, 1}));
  // {1} exists only as a prefix of {1, 1}, and a prefix is not a member.
  EXPECT_FALSE(set.containsIndexPath({1}));
  std::vector<QLIndexPath> paths;
  set.enumerateIndicesUsingBlock([&](const QLIndexPath& p) { paths.push_back(p); });
  EXPECT_THAT(paths, ElementsAre(QLIndexPath{1, 1}));
}

}  // namespace
}  // namespace zanthe
