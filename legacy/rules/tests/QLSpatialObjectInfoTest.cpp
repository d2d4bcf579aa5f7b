/*
 * Checks that a fence or beacon is turned into a record with its id, its name, a one-line summary
 * and, for a fence that has one, a shape, while another kind of spatial object gives null. Each
 * InfoCase builds its object on demand, and one test body runs once per case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "legacy/rules/QLBeaconInfo.hpp"
#include "legacy/rules/QLFenceInfo.hpp"
#include "legacy/rules/geometry/QLBoundingBox.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"

namespace zanthe {
namespace {

// Neither fence nor beacon, so no record may be made of it.
class Landmark final : public QLPSpatialObject {
 public:
  std::optional<std::string> ID() const override { return "l-1"; }
  const std::string& name() const override { return name_; }

 private:
  std::string name_ = "Tower";
};

std::shared_ptr<QLRuleFence> fenceWith(std::shared_ptr<QLGeometry> shape) {
  return std::make_shared<QLRuleFence>("f-1", "Depot", QLFence::kHighAccuracy, std::move(shape));
}

struct InfoCase {
  const char* name;
  // A factory, so the object is built inside the running test and not while the suite is being
  // registered.
  std::function<std::shared_ptr<QLPSpatialObject>()> object;
  const char* summary;  // "" for no record
  bool hasShape;
};

class QLSpatialObjectInfoTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(QLSpatialObjectInfoTest, RecordsFencesAndBeaconsOnly) {
  const InfoCase& c = GetParam();
  const auto object = c.object();
  const auto info = QLInfoFromSpatialObject(*object);
  // Made a std::string first, since comparing the bare pointer with "" would compare addresses.
  if (std::string(c.summary).empty()) {
    EXPECT_EQ(info, nullptr);
    return;
  }
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ID(), object->ID());
  EXPECT_EQ(info->name(), object->name());
  EXPECT_EQ(info->summary(), c.summary);
  EXPECT_EQ(info->geometry() != nullptr, c.hasShape);
}

// Summaries put latitude first, so QLPoint(10, 50) reads 50.000000,10.000000, and a box goes from
// south-west to north-east whichever corner was given first. Case names become test names: they
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, QLSpatialObjectInfoTest,
    ::testing::Values(
        InfoCase{"Circle",
                 [] { return fenceWith(std::make_shared<QLCircle>(QLPoint(10, 50), 100)); },
                 "circle 50.000000,10.000000 radius 100.0 m", true},
        InfoCase{"Polygon",
                 [] {
                   return fenceWith(std::make_shared<QLPolygon>(std::vector<QLPoint>{
                       QLPoint(0, 0), QLPoint(2, 0), QLPoint(2, 2), QLPoint(0, 2)}));
                 },
                 "polygon of 4 vertices around 1.000000,1.000000", true},
        InfoCase{
            "Box",
            [] { return fenceWith(std::make_shared<QLBoundingBox>(QLPoint(2, 3), QLPoint(1, 1))); },
            "box 1.000000,1.000000 to 3.000000,2.000000", true},
        InfoCase{"FenceWithoutShape", [] { return fenceWith(nullptr); }, "no shape", false},
        InfoCase{"Beacon",
                 [] {
                   return std::make_shared<QLBeacon>("b-1", "Door",
                                                     "F7826DA6-4FA2-4E98-8024-BC5B71E0893E", 1, 7);
                 },
                 "beacon F7826DA6-4FA2-4E98-8024-BC5B71E0893E 1.7", false},
        InfoCase{"SomethingElse", [] { return std::make_shared<Landmark>(); }, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zanthe
