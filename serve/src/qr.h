// The page's address as a QR code, for a phone's camera: as text for a
// terminal and as an image for the small window (Debian's libqrencode).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace korva::serve {

// Two rows of modules a line, in Unicode half blocks, with the quiet zone
// around it; dark modules drawn dark on light when `colours` (a terminal).
QString qr_text(const QByteArray& text, bool colours);

// Black on white, `scale` pixels a module, with the quiet zone. A null image
// when the code cannot be made.
QImage qr_image(const QByteArray& text, int scale);

}  // namespace korva::serve
