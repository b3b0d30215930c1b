#include "korva/forms/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace korva::forms {

namespace {
// The logical DPI of the primary screen; 96 when there is none yet.
double dpi_x() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInchX() : 96.0;
}
double dpi_y() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInchY() : 96.0;
}
int scale(int value, double numerator, double denominator) {
  return static_cast<int>(std::lround(value * numerator / denominator));
}
}  // namespace

int twips_to_pixels_x(int twips) { return scale(twips, dpi_x(), kTwipsPerInch); }
int twips_to_pixels_y(int twips) { return scale(twips, dpi_y(), kTwipsPerInch); }
int pixels_to_twips_x(int pixels) { return scale(pixels, kTwipsPerInch, dpi_x()); }
int pixels_to_twips_y(int pixels) { return scale(pixels, kTwipsPerInch, dpi_y()); }

QRect to_pixels(const Place& place) {
  return {twips_to_pixels_x(place.left), twips_to_pixels_y(place.top),
          twips_to_pixels_x(place.width), twips_to_pixels_y(place.height)};
}

}  // namespace korva::forms
