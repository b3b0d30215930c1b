// The start of every lab program: the application, then Form1, then the event loop.
#pragma once

#include <QApplication>
#include <memory>
#include <string>

#include "korva/forms/handler.h"
#include "korva/forms/look.h"
#include "korva/tools/output.h"

namespace korva::labs {

// Makes the application named after the program, creates Form1 (an error on the
// way shows the unhandled-error box and ends the program with status 1), shows it
// and runs until the window closes. Form1::kProgram names the program. A save past
// the file-size limit fails as on a full disk and is told; it never ends the program.
template <class Form1>
int run_program(int argc, char** argv) {
  tools::fail_writes_past_the_file_size_limit();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(Form1::kProgram));
  forms::use_form_style();
  forms::use_sans_font();  // the chart's labels and the boxes; the form names its own
  forms::use_board_icon((std::string("korvalab-") + Form1::kProgram).c_str());
  std::unique_ptr<Form1> form;
  forms::run_handler([&] { form = std::make_unique<Form1>(); });
  if (!form) return 1;
  form->show();
  return app.exec();
}

}  // namespace korva::labs
