// The command line of korvalab serve.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <variant>
#include <vector>

namespace korva::serve {

inline constexpr std::uint16_t kDefaultPort = 8086;

struct Options {
  std::uint16_t port = kDefaultPort;  // 0: a free port the system chooses
  bool lan = false;
  double rate = 100.0;                // samples a second, 1 to 1000
  std::vector<int> inputs;            // all eight unless named
  // The teacher's page (--class): the class's broker instead of a board.
  bool class_mode = false;
  QString broker;                     // HOST[:PORT]
  QString class_name;                 // empty: the lab's setting's, else "lab"
  QString user = QStringLiteral("teacher");
  QString password_file;
  QString cafile;                     // TLS: the broker's certificate authority
};

// What to print instead of serving: the help or version text (status 0), or
// what is wrong with the command line (status 64).
struct Answer {
  QString text;
  int status = 0;
};

std::variant<Options, Answer> read_command_line(const QStringList& arguments);

QString usage_text();

}  // namespace korva::serve
