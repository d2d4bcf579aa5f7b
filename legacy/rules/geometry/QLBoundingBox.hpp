// QLBoundingBox: a latitude/longitude box given by its north-east and south-west corners. Its
// outline is the four great-circle edges between consecutive corners.
//
//   QLBoundingBox box(51.0, 9.0, 50.0, 10.0);  // north, west, south, east
//   double metres = box.distanceToPoint(QLPoint(9.5, 52.0));
//
// The longitudes are not wrapped: a box whose west lies east of its east is not `valid`.
// `vertices()` lists the corners north-west, north-east, south-east, south-west, so consecutive
// corners share a side.
#pragma once

#include <array>

#include "legacy/infrastructure/map_overlays/QLMapRect.hpp"
#include "legacy/rules/geometry/QLPoint.hpp"

namespace zanthe {

class QLPolygon;

class QLBoundingBox final : public QLGeometry {
 public:
  static constexpr std::array<std::string_view, 2> kProperties{"northEast", "southWest"};

  // An empty box at the origin.
  QLBoundingBox() : QLBoundingBox(0, 0, 0, 0) {}
  QLBoundingBox(double north, double west, double south, double east);
  QLBoundingBox(const QLPoint& northEast, const QLPoint& southWest);
  explicit QLBoundingBox(const QLCoordinateRegion& region);
  // The box between two corners of its east side: north and east from `northEast`, south from
  // `southEast`. The two give no west edge, so the box has no width (west equals east) and
  // `southEast`'s longitude, which restates the east edge, is not read. A caller that knows the
  // west edge uses the north-east/south-west form.
  static QLBoundingBox fromNorthEastCoordinate(const LocationCoordinate2D& northEast,
                                               const LocationCoordinate2D& southEast);

  QLGeometryKind kind() const override { return QLGeometryKind::box; }

  double north() const { return northEast_.latitude(); }
  double south() const { return southWest_.latitude(); }
  double east() const { return northEast_.longitude(); }
  double west() const { return southWest_.longitude(); }
  void setNorth(double north);
  void setSouth(double south);
  void setEast(double east);
  void setWest(double west);
  const QLPoint& northEast() const { return northEast_; }
  const QLPoint& southWest() const { return southWest_; }
  QLPoint northWest() const { return QLPoint(west(), north()); }
  QLPoint southEast() const { return QLPoint(east(), south()); }
  double latitudeSpan() const { return north() - south(); }
  double longitudeSpan() const { return east() - west(); }
  QLCoordinateRegion coordinateRegion() const;

  const std::array<QLPoint, 4>& vertices() const { return corners_; }
  std::size_t vertexCount() const { return corners_.size(); }
  bool isClosed() const { return true; }
  // Calls block(corner, stop) for the corners in `vertices()` order until stop is set.
  template <class Block>
  void enumerateVerticesWithBlock(Block&& block) const {
    bool stop = false;
    for (const QLPoint& corner : corners_) {
      block(corner, stop);
      if (stop) return;
    }
  }
  // Calls block(quad, stop) for the four quarters that the centroid's latitude and longitude cut
  // the box into, north-west, north-east, south-east, south-west (the `vertices()` order), until
  // stop is set. The quarters share their inner edges and together cover the box.
  template <class Block>
  void enumerateQuads(Block&& block) const {
    const double midLatitude = centroid_.latitude(), midLongitude = centroid_.longitude();
    const std::array<QLBoundingBox, 4> quads{
        QLBoundingBox(north(), west(), midLatitude, midLongitude),
        QLBoundingBox(north(), midLongitude, midLatitude, east()),
        QLBoundingBox(midLatitude, midLongitude, south(), east()),
        QLBoundingBox(midLatitude, west(), south(), midLongitude),
    };
    bool stop = false;
    for (const QLBoundingBox& quad : quads) {
      block(quad, stop);
      if (stop) return;
    }
  }
  QLPolygon polygon() const;
  // Finite corners, north not below south, east not west of west, latitudes within ±90.
  bool valid() const;
  // Latitude in [south, north] and longitude in [west, east], both inclusive.
  bool containsCoordinate(const LocationCoordinate2D& coordinate) const;
  // The smallest box covering both.
  QLBoundingBox unionedWith(const QLBoundingBox& other) const;

  QLBoundingBox boundingBox() const override { return *this; }
  QLPoint centroid() const override { return centroid_; }
  void translateWithBearing(double bearingDegrees, double distance) override;
  std::unique_ptr<QLGeometry> deepCopy() const override;
  std::string description() const override;

  // Distance to the outline; not replaced by 0 inside the box.
  double distanceToPoint(const QLPoint& point) const override;
  double distanceToCircle(const QLCircle& circle) const override;
  double distanceToBox(const QLBoundingBox& box) const override;
  double distanceToPolygonal(const QLPolygonal& polygonal) const override;

  bool intersectsPoint(const QLPoint& point) const override;
  bool intersectsCircle(const QLCircle& circle) const override;
  // The latitude and longitude spans overlap, edges included.
  bool intersectsBox(const QLBoundingBox& box) const override;
  bool intersectsPolygonal(const QLPolygonal& polygonal) const override;

  bool operator==(const QLBoundingBox& other) const {
    return northEast_ == other.northEast_ && southWest_ == other.southWest_;
  }

 private:
  void clearCaches();

  QLPoint centroid_;
  std::array<QLPoint, 4> corners_;
  QLPoint northEast_;
  QLPoint southWest_;
};

}  // namespace zanthe
