/*
 * Turns the words after korvalab serve into either an Options to serve with or an Answer to print
 * and exit with. read_command_line() walks the words once from left to right and returns at the
 * first help or version request or the first mistake, so what comes earlier on the line decides.
 * Values are checked as they are read, and a returned Options holds a port, rate and inputs within
 * their ranges. usage_text() is the text of the help answer; its defaults and limits are typed by
 * hand and have to be kept in step with Options and the checks here.
 */
#include "options.h"

#include "korva/capture/capture.h"

namespace korva::serve {

QString usage_text() {
  return QStringLiteral(
      "Usage: korvalab [--virtual | --hardware] [--no-panel] serve [--port N] [--lan]\n"
      "                [--rate HZ] [--inputs NAME,...]\n"
      "       korvalab serve --class [CLASS] [--broker HOST[:PORT]] [--user NAME]\n"
      "                [--password-file FILE] [--cafile FILE] [--port N] [--lan]\n"
      "\n"
      "Shows the board live in a web browser: the eight inputs, a graph, a recording\n"
      "to download as CSV or .xlsx, and the two outputs for whoever has the control\n"
      "code. The first line printed is the page's address; open it in a browser.\n"
      "\n"
      "  --port N        listen on port N (default 8086; 0: a free port)\n"
      "  --lan           listen on every network address of this PC, so that phones\n"
      "                  and tablets of the room's network reach the page; the\n"
      "                  address then holds a random view code, also shown as a QR\n"
      "                  code, and without it nothing is served\n"
      "  --rate HZ       samples a second of the live capture, 1 to 1000 (default 100)\n"
      "  --inputs LIST   the inputs read, comma-separated (default all eight):\n"
      "                  temp light r v ext1 ext2 ext3 ext4\n"
      "  --class [CLASS] the teacher's page instead of the board: every lab PC of the\n"
      "                  class CLASS (default: the lab's class setting's, else lab)\n"
      "                  that shares its board on the class's broker, a tile each\n"
      "  --broker HOST[:PORT]  the class's broker (default: the lab's class setting's;\n"
      "                  port 1883, or 8883 with --cafile)\n"
      "  --user NAME     the broker's login of the page (default teacher)\n"
      "  --password-file FILE  its password, on one line\n"
      "  --cafile FILE   TLS, with the certificate authority of the broker's\n"
      "                  certificate (default: the lab's class setting's)\n"
      "  -h, --help      show this text\n"
      "  --version       show the version\n"
      "\n"
      "Without --lan the page is served to this PC only (127.0.0.1) and needs no view\n"
      "code. The outputs always need the control code printed at the start, typed\n"
      "into the page. Stop the server with Ctrl-C.\n"
      "\n"
      "Exit status: 0 when stopped, 1 when it cannot listen or a part of the\n"
      "installation is missing, 64 for a bad command line.\n");
}

// Word 0 is skipped, so the options start at index 1. A repeated option overrides its earlier
// value, while the switches for the LAN and the class can only be turned on.
std::variant<Options, Answer> read_command_line(const QStringList& arguments) {
  Options options;
  // Starts with every input; --inputs clears this list before filling it.
  for (int i = 0; i < capture::kInputCount; ++i) options.inputs.push_back(i);
  auto bad = [](const QString& text) {
    return Answer{QStringLiteral("korvalab serve: %1\nTry 'korvalab serve --help'.").arg(text), 64};
  };
  for (int i = 1; i < arguments.size(); ++i) {
    QString word = arguments[i];
    QString value;
    bool has_value = false;
    // Splits "--port=9000" into the word "--port" and the value "9000". Only the first '=' counts,
    // so "--password-file=a=b" gives "a=b", and short options are not split.
    if (const qsizetype eq = word.indexOf('='); word.startsWith("--") && eq > 0) {
      value = word.mid(eq + 1);
      word = word.left(eq);
      has_value = true;
    }
    // Uses the value after '=' if there was one, else consumes the next word by moving i on, so
    // that the loop does not read it as an option. False means that the line ended first.
    auto take_value = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= arguments.size()) return false;
      value = arguments[++i];
      return true;
    };
    if (word == "-h" || word == "--help") return Answer{usage_text(), 0};
    if (word == "--version") return Answer{QStringLiteral("korvalab serve %1\n").arg(KORVA_VERSION), 0};
    // The switch takes no value: "--lan=x" falls through to the unknown option at the end.
    if (word == "--lan" && !has_value) {
      options.lan = true;
    } else if (word == "--class") {
      options.class_mode = true;
      // The class name is optional, so the next word is taken only if it does not start with '-':
      // in "--class --lan" the name stays empty and --lan is read as an option.
      if (has_value || (i + 1 < arguments.size() && !arguments[i + 1].startsWith('-'))) {
        take_value();
        options.class_name = value;
      }
    } else if (word == "--broker" || word == "--user" || word == "--password-file" || word == "--cafile") {
      if (!take_value() || value.isEmpty()) return bad(word + " needs a value");
      // Each of these options makes sense only for the teacher's page, so naming one turns that
      // page on even without --class.
      options.class_mode = true;
      (word == "--broker"          ? options.broker
       : word == "--user"          ? options.user
       : word == "--password-file" ? options.password_file
                                   : options.cafile) = value;
    } else if (word == "--port") {
      if (!take_value()) return bad("--port needs a number");
      bool ok = false;
      const uint port = value.toUInt(&ok);
      // The range is checked on the wider uint before the cast: 70000 parses but is refused here
      // instead of wrapping to 4464.
      if (!ok || port > 65535) return bad("--port takes a port number from 0 to 65535, not '" + value + "'");
      options.port = static_cast<std::uint16_t>(port);
    } else if (word == "--rate") {
      if (!take_value()) return bad("--rate needs a number");
      bool ok = false;
      const double rate = value.toDouble(&ok);
      // Written as a negated range so that "nan", for which every comparison is false, is refused
      // too.
      if (!ok || !(rate >= 1.0 && rate <= 1000.0))
        return bad("--rate takes 1 to 1000 samples a second, not '" + value + "'");
      options.rate = rate;
    } else if (word == "--inputs") {
      if (!take_value()) return bad("--inputs needs input names");
      // Replaces the default, or an earlier --inputs. The order of the names is kept as the order
      // of the inputs, and a name given twice is an error.
      options.inputs.clear();
      for (const QString& name : value.split(',')) {
        const auto input = capture::input_from_name(name.trimmed().toStdString());
        if (!input) return bad("no input named '" + name + "'; the inputs are temp light r v ext1 ext2 ext3 ext4");
        for (const int known : options.inputs)
          if (known == *input) return bad("the input '" + name + "' is named twice");
        options.inputs.push_back(*input);
      }
    } else {
      // Quotes the argument as typed, with any "=value" that was cut from word; i still points to
      // it, since no value was taken.
      return bad("unknown option '" + arguments[i] + "'");
    }
  }
  return options;
}

}  // namespace korva::serve
