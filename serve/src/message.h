// What a browser may send, read and checked before anything acts on it: a
// message is a small JSON object of one of three kinds, each field of its type
// and range; anything else is refused whole.
//
//   {"type":"control","code":"..."}         asks for the outputs
//   {"type":"out","output":0|1,"value":N}   sets an output to N counts (0..255)
//   {"type":"record","on":true|false}       starts or stops the recording
#pragma once

#include <QByteArray>
#include <QString>
#include <variant>

namespace korva::serve {

// The largest message a browser may send, in bytes; a longer one closes its
// connection before it is read.
inline constexpr qsizetype kMaxMessageBytes = 256;

struct AskControl {
  QByteArray code;
};
struct SetOutput {
  int output = 0;
  int value = 0;
};
struct SetRecording {
  bool on = false;
};
struct Refused {
  QString reason;
};
using Message = std::variant<AskControl, SetOutput, SetRecording, Refused>;

Message read_message(const QByteArray& text);

}  // namespace korva::serve
