// korvasim-panel [--port ADDRESS]: the window of the virtual board at ADDRESS
// (888, the first parallel port, unless given; decimal or 0x hex).
#include <dlfcn.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "panel_window.h"
#include "korva/sim/names.h"

namespace {

constexpr const char* kWithoutWindow =
    "start the panel from a desktop session; without one, korvasim show and korvasim set read and change "
    "the board";

// Whether an X server answers at `display`, asked through the X library Qt's own
// X platform uses; true when that library is not there to ask (Qt then says what
// it finds).
bool x_server_answers(const char* display) {
  void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (xcb == nullptr) return true;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  const auto has_error = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  bool answers = true;
  if (connect != nullptr && has_error != nullptr && disconnect != nullptr) {
    void* connection = connect(display, nullptr);
    answers = has_error(connection) == 0;
    disconnect(connection);
  }
  dlclose(xcb);
  return answers;
}

// Why no window can be shown, or empty when one can as far as can be told
// beforehand. Qt ends a program with an abort when its window system cannot
// start, so the panel asks first. A platform chosen with QT_QPA_PLATFORM, or a
// Wayland session, is left to Qt.
std::string no_display() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (set("QT_QPA_PLATFORM") || set("WAYLAND_DISPLAY")) return {};
  if (!set("DISPLAY"))
    return std::string("no display to show the board's window on (DISPLAY is not set): ") + kWithoutWindow;
  const char* display = std::getenv("DISPLAY");
  if (!x_server_answers(display))
    return std::string("cannot open the display ") + display + ": no X server answers there; " + kWithoutWindow;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string why = no_display(); !why.empty()) {
    std::fprintf(stderr, "korvasim-panel: %s\n", why.c_str());
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("korvasim-panel"));
  QApplication::setApplicationDisplayName(QStringLiteral("Korvalab virtual board"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("korvalab")));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The virtual Korvalab board's panel."));
  parser.addHelpOption();
  const QCommandLineOption port_option(QStringLiteral("port"),
                                       QStringLiteral("Port base address of the board (default 888)."),
                                       QStringLiteral("ADDRESS"), QStringLiteral("888"));
  parser.addOption(port_option);
  parser.process(app);

  const auto port = korva::sim::parse_port(parser.value(port_option).toStdString());
  if (!port) {
    std::fprintf(stderr, "korvasim-panel: '%s' is not a port address: give it in decimal (888) or hexadecimal (0x378)\n",
                 qPrintable(parser.value(port_option)));
    return 2;
  }
  korva::panel::PanelWindow window(korva::sim::Board::attach(*port));
  window.show();
  return app.exec();
}
