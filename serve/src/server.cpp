/*
 * Answers the page's HTTP requests, keeps a WebSocket for each browser and passes data between
 * them and the board feed. handleRequest() judges a request and either answers it or leaves it to
 * Qt's upgrade, after which take_sockets() repeats the checks and adds a Client. From then on
 * received() handles what the browser sends, while tick() drains the feed every 50 ms, extends the
 * recording and broadcasts a frame. The recording, the board's error and the newest counts are
 * shared by all browsers; control of the outputs belongs to one connection.
 */
#include "server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <cstdio>
#include <zlib.h>

#include "browsers.h"
#include "frame.h"
#include "korva/board/facts.h"
#include "korva/capture/capture.h"
#include "message.h"

namespace korva::serve {

namespace {

using Status = QHttpServerResponder::StatusCode;

// Frames a second, and the rows a frame carries at most (two for each bucket).
constexpr int kFrameMs = 50;
// At 1000 samples a second a frame gathers about 50 samples, which are thinned to 32 rows at most;
// at 100 a second it gathers about 5.
constexpr std::size_t kBuckets = 16;
// Messages a browser may send: a burst, then this many a second.
constexpr double kMessageBurst = 40, kMessagesPerSecond = 20;
// The fifth wrong code closes the socket. Wrong codes add up over a connection, and a right one in
// between does not reset the count.
constexpr int kControlAttempts = 5;
// The close code of a socket refused because kMaxClients are there already.
constexpr auto kCloseTooMany = static_cast<QWebSocketProtocol::CloseCode>(4029);

// The units of the recording's export: volts for the voltage inputs, ohms for
// the resistance input, counts for the temperature and light sensors.
recorder::Quantities export_quantities() {
  recorder::Quantities q{};
  for (int input = 0; input < recorder::kInputCount; ++input) {
    recorder::Unit unit = recorder::Unit::Volts;
    if (input == 0 || input == 1) unit = recorder::Unit::Counts;
    if (input == recorder::kResistanceInput) unit = recorder::Unit::Ohms;
    q[static_cast<std::size_t>(input)] = recorder::Quantity::of(unit);
  }
  return q;
}

QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

}  // namespace

// The state of one connected browser, held by pointer in clients_, so its address stays the same
// when the vector grows; the signal handlers rely on that. The header only declares the type, so
// code that destroys a Client belongs in this file.
struct Server::Client {
  std::unique_ptr<QWebSocket> socket;
  bool control = false;
  int wrong_codes = 0;
  // Messages the browser may still send at once; received() takes one for each message and refills
  // it with time.
  double budget = kMessageBurst;
  // Restarted at each message, to measure the time the budget is refilled for.
  QElapsedTimer since;
  // Once set, received() ignores further messages of this browser.
  bool gone = false;
};

// The feed is held by reference and has to outlive the server. The frame timer starts here, before
// any browser has connected, so the feed is drained from the beginning.
Server::Server(Access access, QByteArray control_code, QHash<QByteArray, PageFile> files, BoardFeed& feed,
               QObject* parent)
    : QAbstractHttpServer(parent),
      access_(std::move(access)),
      control_code_(std::move(control_code)),
      files_(std::move(files)),
      feed_(feed),
      quantities_(export_quantities()) {
  connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &Server::take_sockets);
  connect(&frame_, &QTimer::timeout, this, &Server::tick);
  frame_.setTimerType(Qt::PreciseTimer);
  frame_.start(kFrameMs);
  connect(&feed_, &BoardFeed::capture_failed, this, [this](const QString& text) {
    // Printed only when the text changes, so that a failure repeated by the feed does not fill the
    // terminal; the browsers are told each time.
    if (text != board_error_) std::fprintf(stderr, "korvalab serve: the board: %s\n", text.toUtf8().constData());
    board_error_ = text;
    broadcast(status_message());
  });
  connect(&feed_, &BoardFeed::capture_running, this, [this] {
    // Cleared before the broadcast, because status_message() reads it.
    board_error_.clear();
    broadcast(status_message());
  });
  connect(&feed_, &BoardFeed::output_written, this, [this] { broadcast(outputs_message()); });
  connect(&feed_, &BoardFeed::output_failed, this, [this](int output, const QString& text) {
    QJsonObject message{{"type", "refused"},
                        {"what", "out"},
                        {"output", output},
                        {"text", text}};
    broadcast(compact(message));
  });
}

Server::~Server() {
  for (auto& client : clients_) client->socket->abort();
}

bool Server::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  static const QByteArray kMethods[] = {"", "GET", "PUT", "DELETE", "POST", "HEAD", "OPTIONS", "PATCH"};
  const int method_bit = static_cast<int>(request.method());
  // Stays for a method not in the table; judge() then gives 405 if the name is a known one.
  QByteArray method = "OTHER";
  // Qt's methods are single bits: GET is 1 (i = 1), POST is 8 (i = 4). The order of kMethods has
  // to follow these bits.
  for (int i = 1; i < 8; ++i)
    if (method_bit == (1 << (i - 1))) method = kMethods[i];
  // Qt hands a WebSocket's request to the upgrade when this returns true and
  // has written nothing; false (after the refusal is written) closes it.
  const bool upgrade = request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
  const bool handled = !upgrade;
  const QByteArray target = request.url().path(QUrl::FullyEncoded).toUtf8();
  const Verdict verdict = judge(access_, method, target, request.value("host"));
  switch (verdict.status) {
    case 403:
      respond(request, socket, 403, "Forbidden: this page needs the address with its view code.\n", "text/plain");
      return handled;
    case 404:
      respond(request, socket, 404, "Not found.\n", "text/plain");
      return handled;
    case 405:
      respond(request, socket, 405, "Only GET.\n", "text/plain");
      return handled;
    default:
      break;
  }
  const QByteArray& name = verdict.name;
  // Comparing with data() works because these names are views of string literals, which end in a
  // zero byte. From here on an upgrade has to ask for the socket's name, and that name has to be
  // asked for with an upgrade.
  if (upgrade || name == kSocketName.data()) {
    if (!upgrade || name != kSocketName.data()) {
      respond(request, socket, 400, "The WebSocket is live, and nothing else is one.\n", "text/plain");
    } else if (!origin_allowed(access_, request.value("origin"), request.value("host"))) {
      respond(request, socket, 403, "Forbidden: a WebSocket from another page.\n", "text/plain");
    } else if (clients() >= kMaxClients) {
      respond(request, socket, 503, "Too many browsers at once.\n", "text/plain");
    } else {
      // A kernel buffer of its own size, not one grown to megabytes for a
      // browser that stopped reading: what piles up then is counted here.
      socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSocketSendBuffer);
      return true;  // the upgrade
    }
    return handled;
  }
  if (name == kRecordingCsv.data() || name == kRecordingXlsx.data()) {
    // A run can be downloaded while it is still being recorded, with the samples so far; before
    // its first sample there is nothing to send.
    if (!run_ || run_->empty()) {
      respond(request, socket, 404, "No recording yet.\n", "text/plain");
    } else if (name == kRecordingCsv.data()) {
      respond(request, socket, 200, QByteArray::fromStdString(recorder::csv_text(*run_, quantities_)),
              "text/csv; charset=utf-8", "attachment; filename=\"korvalab-recording.csv\"");
    } else {
      try {
        // The workbook is made before respond() is entered, so an exception leaves nothing written
        // yet and the 500 can still be sent as a whole answer.
        respond(request, socket, 200, QByteArray::fromStdString(recorder::xlsx_bytes({&*run_}, quantities_)),
                "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                "attachment; filename=\"korvalab-recording.xlsx\"");
      } catch (const std::exception& e) {
        respond(request, socket, 500, QByteArray("The workbook could not be made: ") + e.what() + "\n", "text/plain");
      }
    }
    // Upgrades have all returned above, so the request is an ordinary one and is finished here.
    return true;
  }
  const PageFile& file = files_[name];
  // The gzipped copy goes out only if there is one and the browser names gzip among the encodings
  // it accepts.
  const bool gzip = !file.gzip.isEmpty() && request.value("accept-encoding").contains("gzip");
  respond(request, socket, 200, gzip ? file.gzip : file.body, file.type, {}, gzip);
  return true;
}

QByteArray gzipped(const QByteArray& data) {
  z_stream stream{};
  // 15 is zlib's largest window, and adding 16 makes it write a gzip header and trailer instead of
  // its own.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // Room for the worst case, so that a single deflate() call with Z_FINISH can complete; any
  // status but Z_STREAM_END is treated as a failure.
  QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
  // zlib's field is not const, but deflate() only reads the input.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  // Read before deflateEnd() releases the stream; out is then cut from the worst case to this
  // size.
  const auto size = static_cast<qsizetype>(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) return {};
  out.resize(size);
  return out;
}

// Called only after a refused WebSocket request, whose answer is written.
void Server::missingHandler(const QHttpServerRequest&, QTcpSocket*) {}

void Server::respond(const QHttpServerRequest& request, QTcpSocket* socket, int status, const QByteArray& body,
                     const QByteArray& type, const QByteArray& disposition, bool gzip) {
  QHttpServerResponder responder = makeResponder(request, socket);
  write_answer(responder, status, body, type, disposition, gzip);
}

// Takes a responder instead of a request, so that the headers can be shared outside Server. The
// order is fixed by HTTP: status line, headers, body.
void write_answer(QHttpServerResponder& responder, int status, const QByteArray& body, const QByteArray& type,
                  const QByteArray& disposition, bool gzip) {
  responder.writeStatusLine(static_cast<Status>(status));
  responder.writeHeader("Content-Type", type);
  // The length of the bytes sent: with gzip set, body is already the compressed form.
  responder.writeHeader("Content-Length", QByteArray::number(body.size()));
  responder.writeHeader("Cache-Control", "no-store");
  responder.writeHeader("X-Content-Type-Options", "nosniff");
  responder.writeHeader("Referrer-Policy", "no-referrer");
  responder.writeHeader("X-Frame-Options", "DENY");
  responder.writeHeader("Content-Security-Policy",
                        "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
                        "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
  if (!disposition.isEmpty()) responder.writeHeader("Content-Disposition", disposition);
  if (gzip) responder.writeHeader("Content-Encoding", "gzip");
  responder.writeHeader("Vary", "Accept-Encoding");
  responder.writeBody(body);
}

// Takes over every finished handshake that is waiting. The address, origin and number of browsers
// are checked again, since sockets may have been added between the request and this point.
void Server::take_sockets() {
  while (hasPendingWebSocketConnections()) {
    std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
    if (!socket) break;
    // Limits what one browser can make the server hold: a message over kMaxMessageBytes is not
    // accepted, whether it comes in one frame or in several.
    socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    socket->setReadBufferSize(4096);
    const QNetworkRequest handshake = socket->request();
    const QByteArray host = handshake.rawHeader("Host");
    const QByteArray origin = socket->origin().toUtf8();
    const QByteArray target = socket->requestUrl().path(QUrl::FullyEncoded).toUtf8();
    const Verdict verdict = judge(access_, "GET", target, host);
    QWebSocket* raw = socket.get();
    // Closes a socket that never becomes a Client. It has to live on until the closing handshake
    // is done, so the unique_ptr gives it up and it deletes itself on disconnecting, or after a
    // second if the browser does not answer. The callers must continue at once, as socket is empty
    // afterwards.
    auto refuse = [&](QWebSocketProtocol::CloseCode code, const QString& why) {
      raw->close(code, why);
      QObject::connect(raw, &QWebSocket::disconnected, raw, &QObject::deleteLater);
      QTimer::singleShot(1000, raw, &QObject::deleteLater);
      socket.release();
    };
    if (verdict.status != 200 || verdict.name != kSocketName.data()) {
      refuse(QWebSocketProtocol::CloseCodePolicyViolated, "wrong code");
      continue;
    }
    if (!origin_allowed(access_, origin, host)) {
      refuse(QWebSocketProtocol::CloseCodePolicyViolated, "not this page");
      continue;
    }
    if (clients() >= kMaxClients) {
      refuse(kCloseTooMany, "too many browsers");
      continue;
    }
    auto client = std::make_unique<Client>();
    client->socket = std::move(socket);
    // Started here because received() calls restart() at the first message.
    client->since.start();
    Client* c = client.get();
    connect(raw, &QWebSocket::textMessageReceived, this, [this, c](const QString& text) { received(*c, text); });
    connect(raw, &QWebSocket::binaryMessageReceived, this,
            [this, c] { drop(c, QWebSocketProtocol::CloseCodeDatatypeNotSupported, "text only"); });
    connect(raw, &QWebSocket::disconnected, this, [this, c] { drop(c, QWebSocketProtocol::CloseCodeNormal, {}); });
    // Added before the hello is sent, because send() works on clients_. The hello comes first, so
    // the page knows the inputs and the rate before a frame arrives.
    clients_.push_back(std::move(client));
    send(*c, hello(*c));
  }
}

// Handles one text message. The limit on messages is applied before parsing, so that refused ones
// cost little, and a message that cannot be read ends the connection.
void Server::received(Client& client, const QString& text) {
  if (client.gone) return;
  const double elapsed = static_cast<double>(client.since.restart()) / 1000.0;
  // The refill is capped at the burst. Forty messages at once bring the budget from 40 to 0, and a
  // 41st makes it -1 and closes the socket; at a steady 20 a second each message regains the 1 it
  // costs.
  client.budget = std::min(kMessageBurst, client.budget + elapsed * kMessagesPerSecond) - 1.0;
  if (client.budget < 0) {
    drop(&client, QWebSocketProtocol::CloseCodePolicyViolated, "too many messages");
    return;
  }
  const Message message = read_message(text.toUtf8());
  if (const auto* refused = std::get_if<Refused>(&message)) {
    drop(&client, QWebSocketProtocol::CloseCodePolicyViolated, refused->reason);
  } else if (const auto* ask = std::get_if<AskControl>(&message)) {
    // Assigned either way, so a wrong code also takes control from a browser that had it.
    client.control = same_code(ask->code, control_code_);
    if (!client.control && ++client.wrong_codes >= kControlAttempts) {
      drop(&client, QWebSocketProtocol::CloseCodePolicyViolated, "wrong control codes");
      return;
    }
    send(client, compact(QJsonObject{{"type", "control"}, {"granted", client.control}}));
  } else if (const auto* set = std::get_if<SetOutput>(&message)) {
    if (!client.control) {
      send(client, compact(QJsonObject{{"type", "refused"}, {"what", "out"}, {"output", set->output},
                                       {"text", "the outputs need the control code"}}));
      return;
    }
    // No answer is sent here: the feed reports the result by a signal, and the constructor's
    // handlers tell every browser.
    feed_.write_output(set->output, static_cast<std::uint8_t>(set->value));
  } else if (const auto* record = std::get_if<SetRecording>(&message)) {
    // There is one recording for all browsers, and switching it needs no control code. The next
    // frame shows them the new state.
    set_recording(record->on);
  }
}

void Server::drop(Client* client, QWebSocketProtocol::CloseCode code, const QString& reason) {
  drop_browser(*this, clients_, *client, code, reason);
}

void Server::send(Client& client, const QByteArray& text) { send_to_browser(*this, clients_, client, text, kMaxUnsentBytes); }

void Server::broadcast(const QByteArray& text) {
  // Goes by index and reads the size again on each turn, so the loop stays within clients_ even if
  // a send shortens it.
  for (std::size_t i = 0; i < clients_.size(); ++i) send(*clients_[i], text);
}

// Asking for the state it already has does nothing, so a second browser pressing start does not
// restart a run. Stopping keeps run_ for download; the next start replaces it, and the earlier
// samples are gone.
void Server::set_recording(bool on) {
  if (on == recording_) return;
  recording_ = on;
  if (on) {
    std::vector<int> taken(feed_.inputs().begin(), feed_.inputs().end());
    run_.emplace("Recording " + std::to_string(++runs_), std::move(taken));
  }
}

// One frame: drain the feed, extend the recording, tell the browsers. The first two happen with no
// browser connected too, so a recording goes on after the page is closed.
void Server::tick() {
  t_.clear();
  counts_.clear();
  feed_.take(t_, counts_);
  const std::size_t width = feed_.inputs().size();
  // counts_ holds one row of width counts for each sample, so the last width values are the newest
  // sample. With 3 inputs and 5 samples these are counts 12 to 14. A frame without samples keeps
  // the older values.
  if (!t_.empty()) newest_.assign(counts_.end() - static_cast<std::ptrdiff_t>(width), counts_.end());
  if (recording_ && run_) {
    // The recording's times start at its first sample.
    if (run_->empty() && !t_.empty()) record_start_ = t_.front();
    // Stops in the middle of a batch once the limit is reached. At 1000 samples a second that is
    // after 2000 seconds, at 100 after 20000.
    for (std::size_t s = 0; s < t_.size() && run_->size() < kMaxRecordingSamples; ++s)
      run_->append(t_[s] - record_start_, std::span(counts_.data() + s * width, width));
    if (run_->size() >= kMaxRecordingSamples) recording_ = false;
  }
  // Filled after the limit was applied, so the frame already reports a recording that has just
  // stopped by itself.
  Recording recording;
  recording.on = recording_;
  if (run_) {
    recording.samples = run_->size();
    recording.seconds = run_->empty() ? 0.0 : run_->times().back();
  }
  // Thinning and formatting are only for browsers, so they are skipped when there are none. With
  // browsers a frame goes out even without new samples, and carries the recording's state.
  if (clients_.empty()) return;
  const Rows rows = thin(t_, counts_, width, kBuckets);
  broadcast(frame_message(rows, width, feed_.missed(), recording));
}

// The first message to a browser: everything it needs to draw before the next frame, including an
// error of the board that was reported before it connected.
QByteArray Server::hello(const Client& client) const {
  QJsonArray inputs;
  for (const int input : feed_.inputs()) inputs.append(QString::fromUtf8(capture::input_name(input).data()));
  // The board's facts, so that the page converts as the board does.
  QJsonArray names;
  for (const std::string_view name : board::kInputNames) names.append(QString::fromUtf8(name.data(), name.size()));
  QJsonObject message{{"type", "hello"},
                      {"names", names},
                      {"countsPerVolt", board::kCountsPerVolt},
                      {"inputs", inputs},
                      {"rate", feed_.rate()},
                      {"control", client.control},
                      {"error", board_error_}};
  // Left out until the first sample has come, so the page is not shown counts that were never
  // measured.
  if (!newest_.empty()) {
    QJsonArray newest;
    for (const std::uint8_t count : newest_) newest.append(count);
    message.insert("v", newest);
  }
  // Takes the values out of the ready-made outputs message, so that both messages describe the
  // outputs the same way.
  QJsonObject outputs = QJsonDocument::fromJson(outputs_message()).object();
  message.insert("outputs", outputs.value("values"));
  return compact(message);
}

QByteArray Server::outputs_message() const {
  QJsonArray values;
  for (int output = 0; output < 2; ++output) {
    const auto value = feed_.output(output);
    // An output for which the feed has no value is sent as null, which the page can tell from 0.
    values.append(value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
  }
  return compact(QJsonObject{{"type", "outputs"}, {"values", values}});
}

// An empty error stands for a board without a reported failure; capture_running sends it to clear
// an earlier one.
QByteArray Server::status_message() const { return compact(QJsonObject{{"type", "board"}, {"error", board_error_}}); }

}  // namespace korva::serve
