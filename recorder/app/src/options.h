// The recorder's command line, for scripted use and for tests:
//   korvalab recorder [--inputs NAME,...] [--rate HZ|max] [--seconds S] [--export FILE [--decimal-comma]]
//                     [--quit] [SESSION]
#pragma once

#include <QStringList>
#include <variant>

#include "window.h"

namespace korva::recorder {

// What the command line asks, or the message that says why it cannot be done
// (the program then ends with status 64), or the answer to --help or --version
// (on standard output, status 0).
struct Refusal {
  QString message;
  bool answer = false;
};
std::variant<Request, Refusal> read_command_line(const QStringList& arguments);

}  // namespace korva::recorder
