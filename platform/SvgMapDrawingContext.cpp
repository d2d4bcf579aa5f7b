#include "platform/SvgMapDrawingContext.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zanthe {

namespace {

// Shortest fixed text of a number to a thousandth; 0 for a value that is not finite, which SVG
// could not read.
std::string number(double value) {
  if (!std::isfinite(value)) return "0";
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string out(text);
  out.erase(out.find_last_not_of('0') + 1);
  if (out.back() == '.') out.pop_back();
  if (out == "-0") out = "0";
  return out;
}

double unit(double value) {
  return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0;
}

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string paint(const char* kind, const MapColor& color, double alpha) {
  return std::string(kind) + "=\"rgb(" + number(std::round(unit(color.red) * 255)) + "," +
         number(std::round(unit(color.green) * 255)) + "," +
         number(std::round(unit(color.blue) * 255)) + ")\" " + kind + "-opacity=\"" +
         number(unit(color.alpha) * unit(alpha)) + "\"";
}

}  // namespace

SvgMapDrawingContext::SvgMapDrawingContext(const MapRect& area, double pixelWidth)
    : area_(area), pixelWidth_(pixelWidth) {}

std::string SvgMapDrawingContext::document() const {
  const double pixelHeight = pixelWidth_ * area_.size.height / area_.size.width;
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(pixelWidth_) +
         "\" height=\"" + number(pixelHeight) + "\" viewBox=\"0 0 " + number(area_.size.width) +
         " " + number(area_.size.height) + "\">\n" + body_ + "</svg>\n";
}

std::string SvgMapDrawingContext::pathData(const MapPath& path) const {
  std::string d;
  for (const MapPoint& p : path.points) {
    d += d.empty() ? "M" : " L";
    d += number(p.x - area_.origin.x) + " " + number(p.y - area_.origin.y);
  }
  if (path.closed && !d.empty()) d += " Z";
  return d;
}

std::string SvgMapDrawingContext::ellipse(const MapRect& rect) const {
  return "<ellipse cx=\"" + number(rect.origin.x + rect.size.width / 2 - area_.origin.x) +
         "\" cy=\"" + number(rect.origin.y + rect.size.height / 2 - area_.origin.y) + "\" rx=\"" +
         number(std::abs(rect.size.width) / 2) + "\" ry=\"" +
         number(std::abs(rect.size.height) / 2) + "\" ";
}

std::string SvgMapDrawingContext::fillPaint() const {
  return paint("fill", fill_, alpha_) + " stroke=\"none\"";
}

std::string SvgMapDrawingContext::strokePaint() const {
  return "fill=\"none\" " + paint("stroke", stroke_, alpha_) + " stroke-width=\"" +
         number(lineWidth_) + "\"";
}

void SvgMapDrawingContext::fillPath(const MapPath& path) {
  if (path.points.empty()) return;
  body_ += "<path d=\"" + pathData(path) + "\" " + fillPaint() + "/>\n";
}

void SvgMapDrawingContext::strokePath(const MapPath& path) {
  if (path.points.empty()) return;
  body_ += "<path d=\"" + pathData(path) + "\" " + strokePaint() + "/>\n";
}

void SvgMapDrawingContext::fillEllipseInRect(const MapRect& rect) {
  body_ += ellipse(rect) + fillPaint() + "/>\n";
}

void SvgMapDrawingContext::strokeEllipseInRect(const MapRect& rect) {
  body_ += ellipse(rect) + strokePaint() + "/>\n";
}

void SvgMapDrawingContext::drawImage(const MapImage& image, const MapRect& rect) {
  body_ += "<image href=\"" + escaped(image.name) + "\" x=\"" +
           number(rect.origin.x - area_.origin.x) + "\" y=\"" +
           number(rect.origin.y - area_.origin.y) + "\" width=\"" + number(rect.size.width) +
           "\" height=\"" + number(rect.size.height) +
           "\" preserveAspectRatio=\"none\" opacity=\"" + number(unit(alpha_)) + "\"/>\n";
}

}  // namespace zanthe
