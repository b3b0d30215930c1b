// make_icon LIBRARY FOLDER SIZE...: the Korvalab icon, drawn from the toolbox image
// that the board control library carries (16 x 15 pixels), as FOLDER/korvalab-SIZE.png
// for each SIZE. The picture is put on a 16 x 16 square (an empty bottom row) and
// scaled by whole pixels, so 32, 48 and 64 stay sharp.
#include <QColor>
#include <QImage>
#include <cstdio>
#include <dlfcn.h>

#include "korva/automation/server.h"

namespace {

int fail(const char* what, const char* detail) {
  std::fprintf(stderr, "make_icon: %s: %s\n", what, detail);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_icon LIBRARY FOLDER SIZE...\n");
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) return fail("cannot load the control library", dlerror());
  auto* server_info = reinterpret_cast<DllGetServerInfoFn*>(dlsym(library, "DllGetServerInfo"));
  if (!server_info) return fail(argv[1], "has no DllGetServerInfo");
  const korva::automation::ServerInfo* info = server_info();
  if (!info || info->classes.empty()) return fail(argv[1], "describes no class");
  const korva::automation::Bitmap* toolbox = info->bitmap(info->classes.front().toolbox_bitmap);
  if (!toolbox || toolbox->width > 16 || toolbox->height > 16 || toolbox->bits_per_pixel != 24)
    return fail(argv[1], "has no 24-bit toolbox image of at most 16 x 16 pixels");

  // The toolbox's background colour (its bottom-left pixel, as a toolbox takes it)
  // becomes transparent, so the board sits on whatever the menu's background is.
  const std::uint32_t background = toolbox->rgb(0, toolbox->height - 1);
  QImage square(16, 16, QImage::Format_ARGB32);
  square.fill(Qt::transparent);
  for (int y = 0; y < toolbox->height; ++y) {
    for (int x = 0; x < toolbox->width; ++x) {
      const std::uint32_t rgb = toolbox->rgb(x, y);
      if (rgb != background) square.setPixel(x, y, 0xFF000000u | rgb);
    }
  }
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 16 || size % 16 != 0) return fail("not a multiple of 16 pixels", argv[i]);
    const QString path = QStringLiteral("%1/korvalab-%2.png").arg(QString::fromLocal8Bit(argv[2])).arg(size);
    if (!square.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(path, "PNG"))
      return fail("cannot write", qPrintable(path));
  }
  return 0;
}
