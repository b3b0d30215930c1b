/*
 * Encodes a text with libqrencode and draws the result either as terminal lines or as an image.
 * Both drawings ask Code::dark() for each module, so the quiet zone is added in one place, and
 * both return an empty result when encoding fails.
 */
#include "qr.h"

#include <qrencode.h>

#include <memory>

namespace korva::serve {

namespace {

// Light modules on each side: a code 21 modules wide is drawn 25 wide.
constexpr int kQuiet = 2;

struct Code {
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code{nullptr, &QRcode_free};
  int width = 0;
  // Dark module at (x, y) of the code with its quiet zone.
  bool dark(int x, int y) const {
    x -= kQuiet;
    y -= kQuiet;
    if (x < 0 || y < 0 || x >= width || y >= width) return false;
    // libqrencode keeps one byte a module, row by row; the lowest bit is the colour.
    return (code->data[y * width + x] & 1) != 0;
  }
};

Code encode(const QByteArray& text) {
  Code c;
  // Version 0 lets the library pick the smallest size that fits.
  c.code.reset(QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M));
  if (c.code) c.width = c.code->width;
  return c;
}

}  // namespace

QString qr_text(const QByteArray& text, bool colours) {
  const Code c = encode(text);
  if (!c.code) return {};
  const int size = c.width + 2 * kQuiet;
  QString out;
  for (int y = 0; y < size; y += 2) {
    if (colours) out += "\033[30;47m";
    for (int x = 0; x < size; ++x) {
      // The size is odd, so the last line has no lower row.
      const bool top = c.dark(x, y), bottom = y + 1 < size && c.dark(x, y + 1);
      out += top && bottom ? QChar(0x2588) : top ? QChar(0x2580) : bottom ? QChar(0x2584) : QChar(' ');
    }
    if (colours) out += "\033[0m";
    out += '\n';
  }
  return out;
}

QImage qr_image(const QByteArray& text, int scale) {
  const Code c = encode(text);
  if (!c.code) return {};
  const int size = c.width + 2 * kQuiet;
  QImage image(size * scale, size * scale, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (c.dark(x, y))
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) image.setPixel(x * scale + dx, y * scale + dy, qRgb(0, 0, 0));
  return image;
}

}  // namespace korva::serve
