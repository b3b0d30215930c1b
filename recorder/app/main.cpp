// The Korvalab Recorder: make the application, choose the language, make the
// window, follow the command line, run.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

#include "korva/forms/look.h"
#include "korva/tools/output.h"
#include "options.h"
#include "window.h"

int main(int argc, char** argv) {
  korva::tools::fail_writes_past_the_file_size_limit();
  // The help and the version are answered on the terminal: they need no display.
  QStringList words;
  for (int i = 0; i < argc; ++i) words << QString::fromLocal8Bit(argv[i]);
  const auto first_look = korva::recorder::read_command_line(words);
  if (const auto* refusal = std::get_if<korva::recorder::Refusal>(&first_look); refusal && refusal->answer) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  // The window's class is the program's name, as the desktop entry expects.
  QApplication::setApplicationName("recorder");
  korva::forms::use_board_icon("korvalab-recorder");
  QApplication::setApplicationVersion(KORVA_VERSION);
  QTranslator own, qt;
  if (own.load(QLocale(), "recorder", "_", ":/i18n")) QApplication::installTranslator(&own);
  if (qt.load(QLocale(), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt);
  }
  const auto line = korva::recorder::read_command_line(QApplication::arguments());
  if (const auto* refusal = std::get_if<korva::recorder::Refusal>(&line)) {
    std::fprintf(refusal->answer ? stdout : stderr, "%s\n", refusal->message.toUtf8().constData());
    return korva::tools::finish_output("recorder", refusal->answer ? 0 : 64);
  }
  const auto& request = std::get<korva::recorder::Request>(line);
  korva::recorder::RecorderWindow window;
  window.show();
  if (!request.quit) window.take_back_abandoned_runs();
  window.follow(request);
  return QApplication::exec();
}
