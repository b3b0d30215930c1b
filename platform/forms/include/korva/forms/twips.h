// Twips: the toolkit's unit of geometry, 1440 to the inch. Converted to pixels with
// the screen's logical DPI, so 15 twips make one pixel at 96 DPI.
#pragma once

#include <QRect>

namespace korva::forms {

inline constexpr int kTwipsPerInch = 1440;

// A control's place: left, top, width, height in twips, relative to the client
// area of the form or frame that holds it.
struct Place {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Pixels for a horizontal or vertical distance in twips, rounded to the nearest.
int twips_to_pixels_x(int twips);
int twips_to_pixels_y(int twips);
// Twips for a distance in pixels.
int pixels_to_twips_x(int pixels);
int pixels_to_twips_y(int pixels);

QRect to_pixels(const Place& place);

}  // namespace korva::forms
