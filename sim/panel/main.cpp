// korvasim-panel [--port ADDRESS]: the window of the virtual board at ADDRESS
// (888, the first parallel port, unless given; decimal or 0x hex).
#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <cstdio>

#include "panel_window.h"
#include "korva/sim/names.h"

int main(int argc, char** argv) {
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
