#include "interfaces/QLRequirement.hpp"

#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/RecordingEnableable.hpp"

namespace zanthe {
namespace {

// A run of calls on one requirement: take a token, or give back the token taken at `index`
// (a foreign token, one from another requirement, for -1; a null token for -2).
struct Call {
  bool require;
  int index = 0;
};

struct SequenceCase {
  const char* name;
  std::vector<Call> calls;
  std::vector<bool> switches;  // what the enableable was told, in order
  std::size_t held;
};

class QLRequirementSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(QLRequirementSequenceTest, TheEnableableRunsWhileAnyTokenIsHeld) {
  RecordingEnableable target;
  QLRequirement& access = target.access();
  RecordingEnableable elsewhere;
  QLRequirement& other = elsewhere.access();
  const auto foreign = other.requireEnablement();
  std::vector<std::shared_ptr<QLRequirementToken>> tokens;
  for (const auto& call : GetParam().calls) {
    if (call.require) {
      tokens.push_back(access.requireEnablement());
      EXPECT_TRUE(access.hasRequirement(tokens.back()));
      continue;
    }
    const auto token = call.index == -1   ? foreign
                       : call.index == -2 ? nullptr
                                          : tokens.at(static_cast<std::size_t>(call.index));
    access.releaseRequirement(token);
    EXPECT_FALSE(access.hasRequirement(token));
  }
  EXPECT_EQ(target.switches, GetParam().switches);
  EXPECT_EQ(access.heldCount(), GetParam().held);
  EXPECT_EQ(target.on, GetParam().held > 0);
  // A foreign token is neither held here nor given back by it.
  EXPECT_TRUE(other.hasRequirement(foreign));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, QLRequirementSequenceTest,
    ::testing::Values(
        SequenceCase{"OneTokenOnAndOff", {{true}, {false, 0}}, {true, false}, 0},
        SequenceCase{"SecondTokenSwitchesNothing", {{true}, {true}}, {true}, 2},
        SequenceCase{
            "OffOnlyWithTheLast", {{true}, {true}, {false, 0}, {false, 1}}, {true, false}, 0},
        SequenceCase{
            "ReleasingTwiceCountsOnce", {{true}, {true}, {false, 0}, {false, 0}}, {true}, 1},
        SequenceCase{
            "ForeignAndNullTokensAreIgnored", {{true}, {false, -1}, {false, -2}}, {true}, 1},
        SequenceCase{"OnAgainAfterAllWereGiven",
                     {{true}, {false, 0}, {true}, {false, 1}},
                     {true, false, true, false},
                     0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zanthe
