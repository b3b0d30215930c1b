// korvalab serve: the board in a browser. Reads the command line, loads the
// page's files, makes the codes, listens, prints the page's address as the
// first line on standard output and serves until Ctrl-C or SIGTERM.
#include <QApplication>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QVBoxLayout>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "board_feed.h"
#include "class_feed.h"
#include "class_server.h"
#include "trusted_file.h"
#include "korva/board/facts.h"
#include "korva/tools/output.h"
#include "options.h"
#include "qr.h"
#include "server.h"

namespace fs = std::filesystem;
using namespace korva::serve;

namespace {

int g_signal_pipe[2] = {-1, -1};

void on_signal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto n = ::write(g_signal_pipe[1], &byte, 1);
}

fs::path executable_dir() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path(".") : self.parent_path();
}

// The page's folder: where the installation keeps it beside the program, or
// where the build tree does.
std::optional<fs::path> page_folder() {
  const fs::path dir = executable_dir();
  for (const fs::path& p : {dir / KORVA_SERVE_PAGE_FROM_PROGRAM, dir / "../../share/korvalab/serve"}) {
    std::error_code ec;
    if (fs::is_regular_file(p / "index.html", ec)) return fs::weakly_canonical(p, ec);
  }
  return std::nullopt;
}

// The page's files, read once: what a request gets comes from memory, never
// from a path a request could name.
// The board's page is index.html, app.js and style.css; the teacher's page
// (--class) is class.html, class.js and class.css, served under those names.
bool load_files(QHash<QByteArray, PageFile>& files, bool class_page) {
  const auto folder = page_folder();
  if (!folder) {
    std::fprintf(stderr, "korvalab serve: the page's files are missing; reinstall Korvalab (or build it)\n");
    return false;
  }
  struct Source {
    const char* name;
    fs::path path;
    const char* type;
  };
  const fs::path graph = KORVA_DYGRAPHS_DIR;
  const Source sources[] = {
      {"index.html", *folder / (class_page ? "class.html" : "index.html"), "text/html; charset=utf-8"},
      {"app.js", *folder / (class_page ? "class.js" : "app.js"), "text/javascript; charset=utf-8"},
      {"style.css", *folder / (class_page ? "class.css" : "style.css"), "text/css; charset=utf-8"},
      {"dygraph.min.js", graph / "dygraph.min.js", "text/javascript; charset=utf-8"},
      {"dygraph.min.css", graph / "dygraph.min.css", "text/css; charset=utf-8"},
  };
  for (const Source& source : sources) {
    QFile file(QString::fromStdString(source.path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "korvalab serve: cannot read %s: %s%s\n", source.path.c_str(),
                   file.errorString().toUtf8().constData(),
                   source.path.parent_path() == graph ? " (the graph comes from Debian's libjs-dygraphs)" : "");
      return false;
    }
    const QByteArray body = file.readAll();
    files.insert(source.name, PageFile{body, source.type, gzipped(body)});
  }
  return true;
}

// An address of this PC that the room's network reaches: its first IPv4
// address that is not the loopback's, else its name.
QString lan_host() {
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
    const auto flags = interface.flags();
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
        (flags & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
      const QHostAddress address = entry.ip();
      if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) return address.toString();
    }
  }
  return QHostInfo::localHostName();
}

// The page's login on the class's broker: the command line's, else the lab's
// class setting's (korvalab share reads the same). Raises what is wrong.
ClassLogin class_login(const Options& options) {
  const korva::share::ClassSetting lab = korva::share::lab_setting();
  ClassLogin login;
  if (!options.broker.isEmpty()) {
    login.broker = korva::share::parse_broker(options.broker.toStdString());
  } else if (lab.broker) {
    login.broker = *lab.broker;
  } else {
    throw korva::share::BadClassSetting("--class needs the class's broker: --broker HOST[:PORT]");
  }
  login.class_name = !options.class_name.isEmpty() ? options.class_name.toStdString()
                     : lab.class_name              ? *lab.class_name
                                                   : std::string("lab");
  if (const std::string problem = korva::share::name_problem(login.class_name); !problem.empty())
    throw korva::share::BadClassSetting("the class '" + login.class_name + "': " + problem);
  login.user = options.user.toStdString();
  if (const std::string problem = korva::share::name_problem(login.user); !problem.empty())
    throw korva::share::BadClassSetting("--user '" + login.user + "': " + problem);
  if (!options.password_file.isEmpty())
    login.password = korva::share::password_from(options.password_file.toStdString());
  if (!options.cafile.isEmpty()) {
    login.cafile = options.cafile.toStdString();
  } else if (lab.cafile) {
    login.cafile = lab.cafile->string();
  }
  // TLS's port when none was given, as the PCs do.
  if (login.cafile && !login.broker.port_given) login.broker.port = 8883;
  return login;
}

}  // namespace

int main(int argc, char** argv) {
  korva::tools::fail_writes_past_the_file_size_limit();
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const auto line = read_command_line(arguments);
  if (const auto* answer = std::get_if<Answer>(&line)) {
    std::fputs(answer->text.toUtf8().constData(), answer->status == 0 ? stdout : stderr);
    if (answer->status != 0) std::fputc('\n', stderr);
    return korva::tools::finish_output("korvalab serve", answer->status);
  }
  const Options& options = std::get<Options>(line);

  // The small window with the QR code needs a display; a server without one
  // (a service, a test) runs without widgets.
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool display = (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
  std::unique_ptr<QCoreApplication> app;
  if (options.lan && display) {
    app = std::make_unique<QApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  QCoreApplication::setApplicationName("serve");
  // Qt's own warning at each refused WebSocket request (the refusal is ours).
  QLoggingCategory::setFilterRules(QStringLiteral("qt.httpserver.warning=false"));

  QHash<QByteArray, PageFile> files;
  if (!load_files(files, options.class_mode)) return 1;

  // The teacher's page: the class's broker and no board.
  std::optional<ClassLogin> login;
  if (options.class_mode) {
    try {
      login = class_login(options);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "korvalab serve: %s\n", e.what());
      return 64;
    }
  }

  if (::pipe(g_signal_pipe) != 0) return 1;
  QSocketNotifier stop_signal(g_signal_pipe[0], QSocketNotifier::Read);
  QObject::connect(&stop_signal, &QSocketNotifier::activated, app.get(), [] { QCoreApplication::quit(); });
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);

  auto* listener = new QTcpServer(app.get());  // the application's until the server takes it
  const QHostAddress address = options.lan ? QHostAddress(QHostAddress::Any) : QHostAddress(QHostAddress::LocalHost);
  if (!listener->listen(address, options.port)) {
    std::fprintf(stderr, "korvalab serve: cannot listen on %s port %u: %s\n",
                 address.toString().toUtf8().constData(), options.port,
                 listener->errorString().toUtf8().constData());
    return 1;
  }
  Access access;
  access.lan = options.lan;
  access.port = listener->serverPort();
  if (options.lan) access.view_code = random_code(12);
  const QByteArray control_code = random_code(8);

  std::unique_ptr<ClassFeed> class_feed;
  std::unique_ptr<ClassServer> class_server;
  std::unique_ptr<BoardFeed> feed;
  std::unique_ptr<Server> server;
  if (login) {
    class_feed = std::make_unique<ClassFeed>(*login);
    class_server = std::make_unique<ClassServer>(access, std::move(files), *class_feed);
    class_server->bind(listener);
  } else {
    // The board on the first of its port addresses (0x378), as the lab programs'.
    feed = std::make_unique<BoardFeed>(korva::board::kAcceptedPorts[0], options.inputs, options.rate);
    server = std::make_unique<Server>(access, control_code, std::move(files), *feed);
    server->bind(listener);
  }

  const QString host = options.lan ? lan_host() : QStringLiteral("127.0.0.1");
  const QString page = QStringLiteral("http://%1:%2/%3")
                           .arg(host)
                           .arg(access.port)
                           .arg(access.view_code.isEmpty() ? QString() : QString::fromLatin1(access.view_code) + "/");
  std::printf("%s\n", page.toUtf8().constData());
  if (!login) std::printf("Control code for the outputs: %s\n", control_code.constData());
  if (options.lan) {
    std::printf("%s", qr_text(page.toUtf8(), ::isatty(STDOUT_FILENO) != 0).toUtf8().constData());
    const char* board = std::getenv("KORVALAB_BOARD");
    if (!login && (board == nullptr || std::string_view(board) != "virtual"))
      std::fprintf(stderr,
                   "korvalab serve: warning: this is the real board (%s): anyone on the network with the control "
                   "code drives its outputs\n",
                   board == nullptr ? "hardware" : board);
  }
  std::fflush(stdout);

  std::unique_ptr<QWidget> window;
  if (options.lan && display) {
    window = std::make_unique<QWidget>();
    window->setWindowTitle(login ? QStringLiteral("The class in the browser") : QStringLiteral("Korvalab in the browser"));
    auto* layout = new QVBoxLayout(window.get());
    auto* code = new QLabel;
    code->setPixmap(QPixmap::fromImage(qr_image(page.toUtf8(), 6)));
    code->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(page);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(code);
    layout->addWidget(text);
    window->show();
  }

  try {
    if (feed) feed->start();
    if (class_feed) class_feed->start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvalab serve: %s\n", e.what());
    return 1;
  }
  const int status = QCoreApplication::exec();
  return korva::tools::finish_output("korvalab serve", status);
}
