// korvalab-box CAPTION TEXT: the launcher's message box, for an error that keeps a
// lab program started from the menu from starting (korvalab --menu), where no
// one reads standard error. It is a box of the lab programs' own kind, with the
// board's icon; it returns when the box is closed.
#include <QApplication>
#include <cstdio>

#include "korva/forms/look.h"
#include "korva/forms/message_box.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: korvalab-box CAPTION TEXT\n");
    return 2;
  }
  QApplication app(argc, argv);
  const QString caption = QString::fromLocal8Bit(argv[1]);
  QApplication::setApplicationName(caption);
  korva::forms::use_form_style();
  korva::forms::use_sans_font();
  korva::forms::use_board_icon("korvalab");
  korva::forms::message_box(QString::fromLocal8Bit(argv[2]), korva::forms::box::Critical, caption);
  return 0;
}
