/*
 * Answers spatial questions over an ordered list of shapes, with an index built on demand to spare
 * large lists some exact tests. Nearest and farthest queries measure the list directly, while hit
 * and enclosure queries all pass through one selection routine that differs only in its exact
 * test. The index speaks in list positions, so whatever changes the list must also drop the index.
 * Delegates run while the list is being iterated and must not add or remove shapes.
 */
#include "legacy/rules/geometry/QLGeometryCollection.hpp"

#include <algorithm>
#include <cmath>

#include "legacy/rules/geometry/internal/QLCapIndex.hpp"

namespace zanthe {

int QLCompareDistances(double da, double db) {
  if (da > db) return 1;
  if (da < db) return -1;
  return 0;
}

// Constructor and destructor are defined here because the header only forward-declares QLCapIndex,
// and destroying the unique_ptr to it needs the complete type.
QLArrayGeometryCollection::QLArrayGeometryCollection() = default;
QLArrayGeometryCollection::~QLArrayGeometryCollection() = default;

// Entries are taken as given, without the null check of addGeometry. Queries dereference each
// entry, so the list must hold no null pointer.
void QLArrayGeometryCollection::setGeometries(std::vector<QLGeometryPtr> geometries) {
  geometries_ = std::move(geometries);
  index_.reset();
}

void QLArrayGeometryCollection::addGeometry(QLGeometryPtr geometry) {
  if (!geometry) return;
  geometries_.push_back(std::move(geometry));
  index_.reset();
}

void QLArrayGeometryCollection::removeGeometry(const QLGeometryPtr& geometry) {
  const auto it = std::ranges::find(geometries_, geometry);
  if (it == geometries_.end()) return;
  geometries_.erase(it);
  // Erasing shifts every later shape down by one position, so an index kept from before would name
  // the wrong shapes or run past the end. A shape that was not found changes nothing and keeps the
  // index.
  index_.reset();
}

void QLArrayGeometryCollection::removeAllGeometries() {
  geometries_.clear();
  index_.reset();
}

QLGeometryPtr QLArrayGeometryCollection::geometryAtExtremity(
    QLGeometryExtremity extremity, const QLGeometry& reference, double* distance,
    const QLGeometryDistanceDelegate& delegate) const {
  QLGeometryPtr best;
  double bestDistance = 0;
  const int wanted = extremity == QLGeometryExtremity::closest ? -1 : 1;
  for (const QLGeometryPtr& candidate : geometries_) {
    double d = reference.distanceTo(*candidate);
    // The delegate runs before the NaN test and may rewrite d, so it can give an unmeasurable
    // shape a usable distance, or rule one out by setting NaN.
    if (delegate && !delegate(candidate, d)) continue;
    if (std::isnan(d)) continue;
    // The first usable candidate wins outright, since the initial bestDistance of 0 is no real
    // measurement. After that only a strict improvement counts: for distances 5, 3, 3 the closest
    // is the second shape, as the third compares 0 and not -1.
    if (!best || QLCompareDistances(d, bestDistance) == wanted) {
      best = candidate;
      bestDistance = d;
    }
  }
  if (best && distance != nullptr) *distance = bestDistance;
  return best;
}

QLGeometryPtr QLArrayGeometryCollection::closestGeometryTo(
    const QLGeometry& reference, double* distance,
    const QLGeometryDistanceDelegate& delegate) const {
  return geometryAtExtremity(QLGeometryExtremity::closest, reference, distance, delegate);
}

QLGeometryPtr QLArrayGeometryCollection::farthestGeometryFrom(
    const QLGeometry& reference, double* distance,
    const QLGeometryDistanceDelegate& delegate) const {
  return geometryAtExtremity(QLGeometryExtremity::farthest, reference, distance, delegate);
}

std::vector<QLGeometryPtr> QLArrayGeometryCollection::closestGeometriesTo(
    const QLGeometry& reference, std::int32_t numOfFences,
    const QLGeometryDelegate& delegate) const {
  // Also protects the cast to size_t below, where -1 would turn into a huge count.
  if (numOfFences < 1) return {};
  struct Candidate {
    QLGeometryPtr geometry;
    double distance;
  };
  std::vector<Candidate> candidates;
  for (const QLGeometryPtr& g : geometries_) {
    // The delegate is asked first, so a refused shape is never measured.
    if (!delegate || delegate(g)) candidates.push_back({g, reference.distanceTo(*g)});
  }
  // The comparator answers "same" for NaN, which is no ordering; NaN goes last so the sort stays
  // well defined.
  std::ranges::stable_sort(candidates, [](const Candidate& a, const Candidate& b) {
    if (std::isnan(a.distance) || std::isnan(b.distance)) {
      return !std::isnan(a.distance) && std::isnan(b.distance);
    }
    return QLCompareDistances(a.distance, b.distance) < 0;
  });
  std::vector<QLGeometryPtr> result;
  const auto n = std::min(candidates.size(), static_cast<std::size_t>(numOfFences));
  for (std::size_t i = 0; i < n; ++i) result.push_back(std::move(candidates[i].geometry));
  return result;
}

template <class Test>
std::vector<QLGeometryPtr> QLArrayGeometryCollection::select(const QLGeometry& reference,
                                                             const QLGeometryDelegate& delegate,
                                                             bool useIndex, Test&& test) const {
  std::vector<QLGeometryPtr> result;
  const auto consider = [&](const QLGeometryPtr& g) {
    // The exact test comes before the delegate, so a delegate with side effects sees only shapes
    // that pass, with or without the index.
    if (test(*g) && (!delegate || delegate(g))) result.push_back(g);
  };
  // The size test also guards the dereference of index_ below: prepareIndex builds nothing for
  // fewer than kIndexMinimumSize shapes, so 15 shapes are walked and 16 use the index.
  if (!useIndex || geometries_.size() < kIndexMinimumSize) {
    for (const QLGeometryPtr& g : geometries_) consider(g);
    return result;
  }
  prepareIndex();
  for (std::size_t i : index_->candidates(reference)) consider(geometries_[i]);
  return result;
}

void QLArrayGeometryCollection::prepareIndex() const {
  if (!index_ && geometries_.size() >= kIndexMinimumSize) {
    index_ = std::make_unique<internal::QLCapIndex>(geometries_);
  }
}

std::vector<std::size_t> QLArrayGeometryCollection::candidatePositions(
    const QLGeometry& reference) const {
  // With too few shapes for an index every position is a candidate: three shapes give 0, 1, 2.
  if (geometries_.size() < kIndexMinimumSize) {
    std::vector<std::size_t> all(geometries_.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    return all;
  }
  prepareIndex();
  return index_->candidates(reference);
}

std::vector<QLGeometryPtr> QLArrayGeometryCollection::geometriesHitting(
    const QLGeometry& reference, const QLGeometryDelegate& delegate) const {
  return select(reference, delegate, true,
                [&](const QLGeometry& g) { return reference.intersects(g); });
}

std::vector<QLGeometryPtr> QLArrayGeometryCollection::geometriesEnclosing(
    const QLGeometry& reference, const QLGeometryDelegate& delegate) const {
  // A reference that is not a circle gets an empty result, because isEnclosedBy answers false for
  // it whatever the candidate.
  return select(reference, delegate, true,
                [&](const QLGeometry& g) { return reference.isEnclosedBy(g); });
}

std::vector<QLGeometryPtr> QLArrayGeometryCollection::geometriesHittingByWalk(
    const QLGeometry& reference, const QLGeometryDelegate& delegate) const {
  return select(reference, delegate, false,
                [&](const QLGeometry& g) { return reference.intersects(g); });
}

std::vector<QLGeometryPtr> QLArrayGeometryCollection::geometriesEnclosingByWalk(
    const QLGeometry& reference, const QLGeometryDelegate& delegate) const {
  return select(reference, delegate, false,
                [&](const QLGeometry& g) { return reference.isEnclosedBy(g); });
}

}  // namespace zanthe
