/*
 * Checks that Uuid parsing is strict about form but not about letter case, that printing gives
 * upper case, and that random ids are well formed, survive a round trip through text and work as
 * keys of ordered and hashed containers.
 */
#include "platform/Uuid.hpp"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace zanthe {
namespace {

TEST(UuidTest, ParsesEitherCaseAndPrintsUpperCase) {
  auto lower = Uuid::fromString("6f1c2e4a-9b3d-4c5e-8f70-a1b2c3d4e5f6");
  auto upper = Uuid::fromString("6F1C2E4A-9B3D-4C5E-8F70-A1B2C3D4E5F6");
  ASSERT_TRUE(lower.has_value());
  ASSERT_TRUE(upper.has_value());
  EXPECT_EQ(*lower, *upper);
  EXPECT_EQ(lower->toString(), "6F1C2E4A-9B3D-4C5E-8F70-A1B2C3D4E5F6");
  // Bytes follow the text from left to right: the pair 6f lands at index 0 and the final f6 at
  // index 15.
  EXPECT_EQ(lower->bytes()[0], 0x6F);
  EXPECT_EQ(lower->bytes()[15], 0xF6);
  EXPECT_EQ(Uuid().toString(), "00000000-0000-0000-0000-000000000000");
}

TEST(UuidTest, RejectsAnythingButTheStandardForm) {
  // The last text keeps the right length and number of dashes but moves the first dash one place,
  // so checking those two totals alone would let it through.
  for (const char* text :
       {"", "6f1c2e4a9b3d4c5e8f70a1b2c3d4e5f6", "{6f1c2e4a-9b3d-4c5e-8f70-a1b2c3d4e5f6}",
        "6f1c2e4a-9b3d-4c5e-8f70-a1b2c3d4e5f", "6f1c2e4a-9b3d-4c5e-8f70-a1b2c3d4e5f6 ",
        "6f1c2e4a-9b3d-4c5e-8f70_a1b2c3d4e5f6", "6f1c2e4a-9b3d-4c5e-8f70-a1b2c3d4e5g6",
        "6f1c2e4a9-b3d-4c5e-8f70-a1b2c3d4e5f6"}) {
    EXPECT_FALSE(Uuid::fromString(text).has_value()) << text;
  }
}

TEST(UuidTest, RandomIsVersionFourAndDistinct) {
  std::set<Uuid> ordered;
  std::unordered_set<Uuid> hashed;
  for (int i = 0; i < 100; ++i) {
    Uuid id = Uuid::random();
    // The high half of byte 6 carries the version; the top two bits of byte 8 carry the variant
    // and must read 10 in binary.
    EXPECT_EQ(id.bytes()[6] >> 4, 4);
    EXPECT_EQ(id.bytes()[8] & 0xC0, 0x80);
    EXPECT_EQ(Uuid::fromString(id.toString()), id);
    ordered.insert(id);
    hashed.insert(id);
  }
  EXPECT_EQ(ordered.size(), 100u);
  EXPECT_EQ(hashed.size(), 100u);
}

}  // namespace
}  // namespace zanthe
