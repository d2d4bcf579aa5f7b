// RecordingMapDrawingContext: a MapDrawingContext that keeps each draw with the colour, line
// width and alpha in effect at that moment, so a test reads what ended up on the map.
//
//   RecordingMapDrawingContext context;
//   renderer.drawMapRect(tile, 1.0 / 16, context);
//   EXPECT_EQ(context.draws.at(0).kind, RecordedMapDraw::Kind::fillEllipse);
//
// Not thread-safe: one renderer draws into it at a time.
#pragma once

#include <vector>

#include "platform/MapDrawingContext.hpp"

namespace zanthe {

struct RecordedMapDraw {
  enum class Kind { fillPath, strokePath, fillEllipse, strokeEllipse, image };

  Kind kind;
  MapPath path;    // the paths
  MapRect rect;    // the ellipses and the image
  MapImage image;  // the image
  MapColor color;  // the fill colour for fills, the stroke colour for strokes
  double lineWidth = 0;
  double alpha = 1;
};

class RecordingMapDrawingContext final : public MapDrawingContext {
 public:
  std::vector<RecordedMapDraw> draws;

  void setFillColor(const MapColor& color) override { fill_ = color; }
  void setStrokeColor(const MapColor& color) override { stroke_ = color; }
  void setLineWidth(double mapPoints) override { lineWidth_ = mapPoints; }
  void setAlpha(double alpha) override { alpha_ = alpha; }

  void fillPath(const MapPath& path) override {
    record({RecordedMapDraw::Kind::fillPath, path, {}, {}, fill_});
  }
  void strokePath(const MapPath& path) override {
    record({RecordedMapDraw::Kind::strokePath, path, {}, {}, stroke_});
  }
  void fillEllipseInRect(const MapRect& rect) override {
    record({RecordedMapDraw::Kind::fillEllipse, {}, rect, {}, fill_});
  }
  void strokeEllipseInRect(const MapRect& rect) override {
    record({RecordedMapDraw::Kind::strokeEllipse, {}, rect, {}, stroke_});
  }
  void drawImage(const MapImage& image, const MapRect& rect) override {
    record({RecordedMapDraw::Kind::image, {}, rect, image, {}});
  }

  std::vector<RecordedMapDraw::Kind> kinds() const {
    std::vector<RecordedMapDraw::Kind> out;
    for (const auto& draw : draws) out.push_back(draw.kind);
    return out;
  }

 private:
  void record(RecordedMapDraw draw) {
    draw.lineWidth = lineWidth_;
    draw.alpha = alpha_;
    draws.push_back(std::move(draw));
  }

  MapColor fill_;
  MapColor stroke_;
  double lineWidth_ = 1;
  double alpha_ = 1;
};

}  // namespace zanthe
