// The face picture and the toolbox image, drawn at compile time into pixel
// arrays carried in the library (24 bits per pixel, rows top to bottom).
#include <array>
#include <cstdint>

#include "identity.h"

namespace korva::control {

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

constexpr Rgb kGrey{192, 192, 192};
constexpr Rgb kLight{255, 255, 255};
constexpr Rgb kShadow{128, 128, 128};
constexpr Rgb kDark{64, 64, 64};
constexpr Rgb kBoard{0, 128, 0};
constexpr Rgb kBoardEdge{0, 80, 0};
constexpr Rgb kTrace{160, 200, 96};
constexpr Rgb kChip{16, 16, 16};
constexpr Rgb kPin{208, 208, 208};
constexpr Rgb kGold{224, 176, 48};

template <int W, int H>
struct Canvas {
  std::array<std::uint8_t, W * H * 3> px{};

  constexpr void dot(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    const int i = (y * W + x) * 3;
    px[i] = c.r;
    px[i + 1] = c.g;
    px[i + 2] = c.b;
  }
  // Fills x0..x1, y0..y1 inclusive.
  constexpr void fill(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) dot(x, y, c);
  }
  constexpr void frame(int x0, int y0, int x1, int y1, Rgb c) {
    fill(x0, y0, x1, y0, c);
    fill(x0, y1, x1, y1, c);
    fill(x0, y0, x0, y1, c);
    fill(x1, y0, x1, y1, c);
  }
};

// A grey raised square: light edges top and left, shadow bottom and right.
template <int W, int H>
constexpr void bevel(Canvas<W, H>& c, int depth) {
  c.fill(0, 0, W - 1, H - 1, kGrey);
  for (int d = 0; d < depth; ++d) {
    c.fill(d, d, W - 1 - d, d, kLight);
    c.fill(d, d, d, H - 1 - d, kLight);
    c.fill(d, H - 1 - d, W - 1 - d, H - 1 - d, d == 0 ? kDark : kShadow);
    c.fill(W - 1 - d, d, W - 1 - d, H - 1 - d, d == 0 ? kDark : kShadow);
  }
}

// A chip seen from above: black body with pins along its long sides.
template <int W, int H>
constexpr void chip(Canvas<W, H>& c, int x0, int y0, int x1, int y1) {
  for (int x = x0 + 1; x < x1; x += 2) {
    c.dot(x, y0 - 1, kPin);
    c.dot(x, y1 + 1, kPin);
  }
  c.fill(x0, y0, x1, y1, kChip);
}

constexpr Canvas<48, 48> draw_face() {
  Canvas<48, 48> c;
  bevel(c, 2);
  // The board, with its edge connector along the bottom.
  c.fill(5, 8, 42, 36, kBoard);
  c.frame(5, 8, 42, 36, kBoardEdge);
  for (int x = 9; x <= 38; x += 3) c.fill(x, 37, x + 1, 41, kGold);
  // Traces from the chips to the connector and between the chips.
  for (int x = 10; x <= 37; x += 3) c.fill(x, 30, x, 36, kTrace);
  c.fill(9, 12, 38, 12, kTrace);
  c.fill(22, 12, 22, 28, kTrace);
  c.fill(25, 12, 25, 28, kTrace);
  // Two converter chips.
  chip(c, 9, 16, 20, 27);
  chip(c, 27, 16, 38, 27);
  return c;
}

constexpr Canvas<16, 15> draw_toolbox() {
  Canvas<16, 15> c;
  c.fill(0, 0, 15, 14, kGrey);
  c.fill(1, 2, 14, 11, kBoard);
  c.frame(1, 2, 14, 11, kBoardEdge);
  for (int x = 3; x <= 12; x += 2) c.dot(x, 12, kGold);
  c.fill(3, 4, 3, 10, kTrace);
  c.fill(12, 4, 12, 10, kTrace);
  c.fill(5, 5, 10, 8, kChip);
  return c;
}

constexpr auto kFace = draw_face();
constexpr auto kToolbox = draw_toolbox();

}  // namespace

const korva::automation::Bitmap& face_picture() {
  static const korva::automation::Bitmap b{48, 48, 24, kFace.px};
  return b;
}

const korva::automation::Bitmap& toolbox_image() {
  static const korva::automation::Bitmap b{16, 15, 24, kToolbox.px};
  return b;
}

}  // namespace korva::control
