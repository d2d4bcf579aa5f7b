// MapDrawingContext: what a map overlay renderer draws into — filled and stroked paths, ellipses
// and images, in map points. The map view (or, on Linux, SvgMapDrawingContext) turns map points
// into its own pixels; renderers never see a screen.
//
//   context.setFillColor(MapColor::rgba(0, 0, 1, 0.25));
//   context.fillEllipseInRect(overlay->boundingMapRect());
//
// Colours are red, green, blue and alpha from 0 to 1. A line width is in map points: a renderer
// that wants a width on screen divides it by the zoom scale it is drawn at (screen points per map
// point). The state set last (colours, width, alpha) applies to every later call. A context is
// used by one renderer's draw at a time; it is not shared between threads.
#pragma once

#include <string>
#include <vector>

#include "platform/MapGeometry.hpp"

namespace zanthe {

struct MapColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  static constexpr MapColor rgba(double red, double green, double blue, double alpha) {
    return {red, green, blue, alpha};
  }
  constexpr MapColor withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }

  bool operator==(const MapColor&) const = default;
};

// An image as a map draws it: the name it was loaded under and its size in pixels.
struct MapImage {
  std::string name;
  double width = 0;
  double height = 0;

  bool operator==(const MapImage&) const = default;
};

// An ordered list of map points: a closed path joins the last point back to the first.
struct MapPath {
  std::vector<MapPoint> points;
  bool closed = false;

  bool operator==(const MapPath&) const = default;
};

class MapDrawingContext {
 public:
  virtual ~MapDrawingContext() = default;

  virtual void setFillColor(const MapColor& color) = 0;
  virtual void setStrokeColor(const MapColor& color) = 0;
  virtual void setLineWidth(double mapPoints) = 0;
  // Multiplies every colour's alpha drawn from now on.
  virtual void setAlpha(double alpha) = 0;

  virtual void fillPath(const MapPath& path) = 0;
  virtual void strokePath(const MapPath& path) = 0;
  // The ellipse that fills `rect`.
  virtual void fillEllipseInRect(const MapRect& rect) = 0;
  virtual void strokeEllipseInRect(const MapRect& rect) = 0;
  // The image stretched over `rect`.
  virtual void drawImage(const MapImage& image, const MapRect& rect) = 0;
};

}  // namespace zanthe
