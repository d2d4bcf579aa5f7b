// QLPGeometryCollection: a collection of shapes asked spatial questions about a reference shape —
// the closest or farthest shape, the few closest, the shapes it hits and the shapes that enclose
// it — with a delegate that decides, shape by shape, whether a shape takes part.
// QLArrayGeometryCollection is the one implementation: an ordered list.
//
//   QLArrayGeometryCollection shapes;
//   shapes.addGeometry(std::make_shared<QLCircle>(QLPoint(10, 50), 100));
//   auto hits = shapes.geometriesHitting(QLPoint(10, 50), nullptr);  // a null delegate takes all
//
// Shapes are held by identity: removing removes that very object. Results come in list order.
// Hit and enclosure queries of 16 shapes or more first narrow the candidates through an index of
// bounding caps, then ask the delegate exactly as a walk of the whole list would: only about
// shapes that pass the exact test (`reference.intersects(shape)` or
// `reference.isEnclosedBy(shape)`), once each, in list order.
// REQUIRES: a shape does not change while it is in a collection. Not safe for concurrent use: one
// owner (the tracker's queue) calls every operation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "legacy/rules/geometry/QLGeometry.hpp"

namespace zanthe {

namespace internal {
class QLCapIndex;
}

using QLGeometryPtr = std::shared_ptr<const QLGeometry>;
// Whether a candidate takes part.
using QLGeometryDelegate = std::function<bool(const QLGeometryPtr&)>;
// Whether a candidate takes part; may change the candidate's distance (metres, possibly negative).
using QLGeometryDistanceDelegate = std::function<bool(const QLGeometryPtr&, double& distance)>;

enum class QLGeometryExtremity : std::int64_t { closest = 0, farthest = 1 };

// The comparator of distance orderings: 1 when da > db, -1 when da < db, 0 otherwise (equal, or a
// NaN on either side).
int QLCompareDistances(double da, double db);

class QLPGeometryCollection {
 public:
  virtual ~QLPGeometryCollection() = default;

  virtual void addGeometry(QLGeometryPtr geometry) = 0;
  virtual void removeGeometry(const QLGeometryPtr& geometry) = 0;
  virtual void removeAllGeometries() = 0;
  virtual std::int64_t count() const = 0;
  // The candidate at the least distance (`reference.distanceTo(candidate)`, as the delegate leaves
  // it); ties go to the earlier shape, NaN distances never win. `distance` receives the winner's
  // distance and is left alone when there is none.
  virtual QLGeometryPtr closestGeometryTo(const QLGeometry& reference, double* distance,
                                          const QLGeometryDistanceDelegate& delegate) const = 0;
  // Up to `numOfFences` accepted shapes, closest first, equal distances in list order and NaN
  // distances last; empty for a count below 1.
  virtual std::vector<QLGeometryPtr> closestGeometriesTo(
      const QLGeometry& reference, std::int32_t numOfFences,
      const QLGeometryDelegate& delegate) const = 0;
  virtual QLGeometryPtr farthestGeometryFrom(const QLGeometry& reference, double* distance,
                                             const QLGeometryDistanceDelegate& delegate) const = 0;
  virtual std::vector<QLGeometryPtr> geometriesHitting(
      const QLGeometry& reference, const QLGeometryDelegate& delegate) const = 0;
  virtual std::vector<QLGeometryPtr> geometriesEnclosing(
      const QLGeometry& reference, const QLGeometryDelegate& delegate) const = 0;
};

class QLArrayGeometryCollection final : public QLPGeometryCollection {
 public:
  // Below this many shapes the hit and enclosure queries walk the whole list.
  static constexpr std::size_t kIndexMinimumSize = 16;

  QLArrayGeometryCollection();
  ~QLArrayGeometryCollection() override;

  const std::vector<QLGeometryPtr>& geometries() const { return geometries_; }
  void setGeometries(std::vector<QLGeometryPtr> geometries);

  void addGeometry(QLGeometryPtr geometry) override;
  // Removes the first entry holding this very object.
  void removeGeometry(const QLGeometryPtr& geometry) override;
  void removeAllGeometries() override;
  std::int64_t count() const override { return static_cast<std::int64_t>(geometries_.size()); }

  QLGeometryPtr geometryAtExtremity(QLGeometryExtremity extremity, const QLGeometry& reference,
                                    double* distance,
                                    const QLGeometryDistanceDelegate& delegate) const;
  QLGeometryPtr closestGeometryTo(const QLGeometry& reference, double* distance,
                                  const QLGeometryDistanceDelegate& delegate) const override;
  std::vector<QLGeometryPtr> closestGeometriesTo(const QLGeometry& reference,
                                                 std::int32_t numOfFences,
                                                 const QLGeometryDelegate& delegate) const override;
  QLGeometryPtr farthestGeometryFrom(const QLGeometry& reference, double* distance,
                                     const QLGeometryDistanceDelegate& delegate) const override;
  std::vector<QLGeometryPtr> geometriesHitting(const QLGeometry& reference,
                                               const QLGeometryDelegate& delegate) const override;
  std::vector<QLGeometryPtr> geometriesEnclosing(const QLGeometry& reference,
                                                 const QLGeometryDelegate& delegate) const override;

  // Ascending positions of the shapes that could touch `reference` (every shape below
  // kIndexMinimumSize): a superset of those that hit it or enclose it, for callers that run their
  // own exact tests.
  std::vector<std::size_t> candidatePositions(const QLGeometry& reference) const;
  // Builds the index now, so that later queries only read and may run on several threads at once
  // (until the next change).
  void prepareIndex() const;

  // The same two queries over every shape in turn, without the index: the answers (and the
  // delegate's calls) are the same.
  std::vector<QLGeometryPtr> geometriesHittingByWalk(const QLGeometry& reference,
                                                     const QLGeometryDelegate& delegate) const;
  std::vector<QLGeometryPtr> geometriesEnclosingByWalk(const QLGeometry& reference,
                                                       const QLGeometryDelegate& delegate) const;

 private:
  template <class Test>
  std::vector<QLGeometryPtr> select(const QLGeometry& reference, const QLGeometryDelegate& delegate,
                                    bool useIndex, Test&& test) const;

  std::vector<QLGeometryPtr> geometries_;
  // Built on the first indexed query after a change; owned like the list.
  mutable std::unique_ptr<internal::QLCapIndex> index_;
};

}  // namespace zanthe
