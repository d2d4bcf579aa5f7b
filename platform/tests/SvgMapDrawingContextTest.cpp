/*
 * Checks the SVG text that the drawing calls add up to. One test compares a whole document, the
 * other feeds in colours and numbers that cannot be written as given.
 */
#include "platform/SvgMapDrawingContext.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zanthe {
namespace {

// An area of 200 x 100 map points, drawn 400 pixels wide.
constexpr MapRect kArea{{1000, 2000}, {200, 100}};

// Shapes are written in map points minus the area's origin, so (1100, 2050) becomes 100 50. The
// viewBox does the scaling: 200 by 100 points at 400 pixels wide gives a height of 200.
TEST(SvgMapDrawingContextTest, WritesShapesRelativeToTheArea) {
  SvgMapDrawingContext svg(kArea, 400);
  // Multiplies with a colour's own alpha: the fill gets 0.5 * 0.5 = 0.25, the opaque stroke 0.5.
  svg.setAlpha(0.5);
  svg.setFillColor(MapColor::rgba(1, 0, 0, 0.5));
  svg.setStrokeColor(MapColor::rgba(0, 0, 1, 1));
  svg.setLineWidth(2.5);
  svg.fillPath({{{1000, 2000}, {1100, 2000}, {1100, 2050}}, true});
  svg.strokePath({{{1010, 2010}, {1020, 2030}}, false});
  // An empty path adds no element.
  svg.strokePath({});
  svg.fillEllipseInRect({{1050, 2025}, {100, 50}});
  // Quotes, ampersands and angle brackets must be escaped, or they would break the href attribute.
  svg.drawImage({"pins/\"door\" & <gate>", 40, 20}, {{1090, 2040}, {20, 10}});
  EXPECT_EQ(svg.document(),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"200\" "
            "viewBox=\"0 0 200 100\">\n"
            "<path d=\"M0 0 L100 0 L100 50 Z\" fill=\"rgb(255,0,0)\" fill-opacity=\"0.25\" "
            "stroke=\"none\"/>\n"
            "<path d=\"M10 10 L20 30\" fill=\"none\" stroke=\"rgb(0,0,255)\" "
            "stroke-opacity=\"0.5\" stroke-width=\"2.5\"/>\n"
            "<ellipse cx=\"100\" cy=\"50\" rx=\"50\" ry=\"25\" fill=\"rgb(255,0,0)\" "
            "fill-opacity=\"0.25\" stroke=\"none\"/>\n"
            "<image href=\"pins/&quot;door&quot; &amp; &lt;gate&gt;\" x=\"90\" y=\"40\" "
            "width=\"20\" height=\"10\" preserveAspectRatio=\"none\" opacity=\"0.5\"/>\n"
            "</svg>\n");
}

TEST(SvgMapDrawingContextTest, NumbersThatDoNotReadAreWrittenAsZero) {
  SvgMapDrawingContext svg(kArea, 400);
  // Components are clamped to 0..1 first, so 2 gives 255 and -1 gives 0; NaN also gives 0.
  svg.setStrokeColor(MapColor::rgba(2, -1, std::nan(""), 1));
  svg.setLineWidth(std::nan(""));
  // Only the coordinate built from NaN falls back to 0; cy is still 2000 + 5 - 2000 = 5.
  svg.strokeEllipseInRect({{std::nan(""), 2000}, {10, 10}});
  const std::string document = svg.document();
  EXPECT_NE(document.find("<ellipse cx=\"0\" cy=\"5\" rx=\"5\" ry=\"5\" fill=\"none\" "
                          "stroke=\"rgb(255,0,0)\" stroke-opacity=\"1\" stroke-width=\"0\"/>"),
            std::string::npos)
      << document;
}

}  // namespace
}  // namespace zanthe
