// korvasim-panel [--port ADDRESS]: the window of the virtual board at ADDRESS
// (888, the first parallel port, unless given; decimal or 0x hex).
#include <dlfcn.h>

#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "korva/forms/look.h"
#include "korva/tools/output.h"
#include "lab_board.h"
#include "panel_window.h"
#include "korva/sim/names.h"

namespace {

constexpr const char* kWithoutWindow =
    "start the panel from a desktop session (without one, korvasim show and korvasim set read and change "
    "the board)";

// A connection to the X server at a display, made through the X library Qt's own
// X platform uses, to learn whether one answers there. It stays open until the
// application has made its own: an X server with no client left resets, and a
// connection tried meanwhile fails.
class XProbe {
 public:
  explicit XProbe(const char* display) : library_(dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL)) {
    if (library_ == nullptr) return;
    const auto connect = reinterpret_cast<void* (*)(const char*, int*)>(dlsym(library_, "xcb_connect"));
    has_error_ = reinterpret_cast<int (*)(void*)>(dlsym(library_, "xcb_connection_has_error"));
    disconnect_ = reinterpret_cast<void (*)(void*)>(dlsym(library_, "xcb_disconnect"));
    if (connect != nullptr && has_error_ != nullptr && disconnect_ != nullptr) connection_ = connect(display, nullptr);
  }
  ~XProbe() { close(); }
  XProbe(const XProbe&) = delete;
  XProbe& operator=(const XProbe&) = delete;

  // False only when the server was asked and did not answer: without the library
  // there is no asking, and Qt says what it finds.
  bool answers() const { return connection_ == nullptr || has_error_(connection_) == 0; }

  void close() {
    if (connection_ != nullptr) disconnect_(connection_);
    connection_ = nullptr;
    if (library_ != nullptr) dlclose(library_);
    library_ = nullptr;
  }

 private:
  void* library_;
  void* connection_ = nullptr;
  int (*has_error_)(void*) = nullptr;
  void (*disconnect_)(void*) = nullptr;
};

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt ends a program with an abort when its window system cannot start, so the
// panel asks first, and says why no window can be shown. A platform chosen with
// QT_QPA_PLATFORM, or a Wayland session, is left to Qt.
int no_window(const std::string& why) {
  std::fprintf(stderr, "korvasim-panel: %s; %s\n", why.c_str(), kWithoutWindow);
  return 1;
}

// The panel's command line, read by Qt once the application is made.
struct CommandLine {
  QCommandLineParser parser;
  QCommandLineOption port{QStringLiteral("port"), QStringLiteral("Port base address of the board (default 888)."),
                          QStringLiteral("ADDRESS"), QStringLiteral("888")};
  CommandLine() {
    parser.setApplicationDescription(QStringLiteral("The virtual Korvalab board's panel."));
    parser.addHelpOption();
    parser.addOption(port);
  }
};

// --help needs no window: it is told before any display is looked for, and
// output that cannot be written is an error, as in the other tools.
bool help_asked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h" || arg == "-?" || arg == "--help-all") return true;
  }
  return false;
}

int print_help(int argc, char** argv) {
  const QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("korvasim-panel"));
  const CommandLine line;
  std::fputs(line.parser.helpText().toLocal8Bit().constData(), stdout);
  return korva::tools::finish_output("korvasim-panel", 0);
}

}  // namespace

int main(int argc, char** argv) {
  korva::tools::fail_writes_past_the_file_size_limit();
  if (help_asked(argc, argv)) return print_help(argc, argv);
  std::optional<XProbe> x;
  if (!set("QT_QPA_PLATFORM") && !set("WAYLAND_DISPLAY")) {
    if (!set("DISPLAY")) return no_window("no display to show the board's window on (DISPLAY is not set)");
    x.emplace(std::getenv("DISPLAY"));
    if (!x->answers())
      return no_window(std::string("cannot open the display ") + std::getenv("DISPLAY") + ": no X server answers there");
  }
  QApplication app(argc, argv);
  if (x) x->close();
  QApplication::setApplicationName(QStringLiteral("korvasim-panel"));
  // (No application display name: Qt would add it to the window's title, which
  // names the board already.)
  korva::forms::use_sans_font();
  korva::forms::use_board_icon("korvalab-panel");

  CommandLine line;
  line.parser.process(app);

  const auto port = korva::sim::parse_port(line.parser.value(line.port).toStdString());
  if (!port) {
    std::fprintf(stderr, "korvasim-panel: '%s' is not a port address: give it in decimal (888) or hexadecimal (0x378)\n",
                 qPrintable(line.parser.value(line.port)));
    return 2;
  }
  korva::panel::PanelWindow window(korva::sim::Board::attach(*port));
  window.set_lab_board_note(QString::fromStdString(korva::panel::lab_board_note()));
  window.show();
  return app.exec();
}
