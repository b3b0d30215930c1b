// What the server lets a request have: the fixed table of the page's files,
// the view code, the Host and Origin a browser must send. Nothing here touches
// a file or a socket, so the rules are tested on their own.
//
// A request names one of a few fixed names (index.html, app.js, ...), under the
// view code's folder when there is one ("/CODE/app.js"); its path is compared
// byte for byte with those names, as it came on the wire, so that "..", an
// encoded dot or a slash, a double slash or a query names nothing and no path
// of the file system is ever made from a request.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>
#include <string_view>

namespace korva::serve {

// The names the page is made of, and the other things a browser may ask for.
inline constexpr std::string_view kPageFiles[] = {"index.html", "app.js", "style.css", "dygraph.min.js",
                                                  "dygraph.min.css"};
inline constexpr std::string_view kSocketName = "live";
inline constexpr std::string_view kRecordingCsv = "recording.csv";
inline constexpr std::string_view kRecordingXlsx = "recording.xlsx";
// The teacher's page (korvalab serve --class): the class's runs in one workbook.
inline constexpr std::string_view kClassRunsXlsx = "class-runs.xlsx";

struct Access {
  bool lan = false;         // listening on every address (else 127.0.0.1 only)
  std::uint16_t port = 0;   // the port listened on
  QByteArray view_code;     // empty: no code (127.0.0.1)
};

struct Verdict {
  int status = 200;      // 200, or 403, 404, 405
  QByteArray name;       // with 200: the name asked for ("index.html" for the folder itself)
};

// What a request of `method` ("GET", ...) for the raw target `target` (the path
// and query as the request line carried them) with Host header `host` gets.
// A wrong or missing view code is 403 whatever the path; on 127.0.0.1 a Host
// that is not this machine's loopback name and port is 403 too (a page of
// another site, whose name was made to point at 127.0.0.1, reaching the
// server through the browser).
Verdict judge(const Access& access, const QByteArray& method, const QByteArray& target, const QByteArray& host);

// Whether a WebSocket opened with Origin `origin` and Host `host` comes from
// the server's own page: the Origin has to be http:// and that very host.
bool origin_allowed(const Access& access, const QByteArray& origin, const QByteArray& host);

// Comparison in a time that does not depend on where two codes differ.
bool same_code(const QByteArray& a, const QByteArray& b);

// A fresh random code of `length` characters from an alphabet without the
// look-alikes (no 0, o, 1, l, i), from the system's random source.
QByteArray random_code(int length);

}  // namespace korva::serve
