// SvgMapDrawingContext: the Linux form of a map drawing context — it draws a map area into an SVG
// document, so the zones' overlays can be looked at in any browser without a map view.
//
//   SvgMapDrawingContext svg(area, 1024);   // the area, 1024 pixels wide
//   renderer->drawMapRect(area, 1024 / area.size.width, svg);
//   writeFile("zones.svg", svg.document());
//
// The document's user units are map points from the area's origin (y down, as on the map), so
// line widths in map points need no conversion; the pixel size keeps the area's aspect ratio.
// Image names are written as the images' references, escaped for XML. Nothing is clipped beyond
// what the SVG view box does. Not thread-safe: one renderer draws into it at a time.
#pragma once

#include <string>

#include "platform/MapDrawingContext.hpp"

namespace zanthe {

class SvgMapDrawingContext final : public MapDrawingContext {
 public:
  // REQUIRES: area.size.width > 0, area.size.height > 0, pixelWidth > 0.
  SvgMapDrawingContext(const MapRect& area, double pixelWidth);

  // The whole document, with everything drawn so far.
  std::string document() const;

  void setFillColor(const MapColor& color) override { fill_ = color; }
  void setStrokeColor(const MapColor& color) override { stroke_ = color; }
  void setLineWidth(double mapPoints) override { lineWidth_ = mapPoints; }
  void setAlpha(double alpha) override { alpha_ = alpha; }

  void fillPath(const MapPath& path) override;
  void strokePath(const MapPath& path) override;
  void fillEllipseInRect(const MapRect& rect) override;
  void strokeEllipseInRect(const MapRect& rect) override;
  void drawImage(const MapImage& image, const MapRect& rect) override;

 private:
  std::string pathData(const MapPath& path) const;
  std::string ellipse(const MapRect& rect) const;
  std::string fillPaint() const;
  std::string strokePaint() const;

  MapRect area_;
  double pixelWidth_;
  std::string body_;
  MapColor fill_;
  MapColor stroke_;
  double lineWidth_ = 1;
  double alpha_ = 1;
};

}  // namespace zanthe
