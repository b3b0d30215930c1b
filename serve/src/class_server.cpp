/*
 * Serves the class page over HTTP and keeps its browsers up to date over WebSockets.
 * handleRequest() answers files and the workbook or lets an upgrade through, and take_sockets()
 * then turns each new socket into a client and greets it with hello(). A timer runs tick(), which
 * moves the feed's messages into the room and sends all browsers the differences from what was
 * last told. That record of what was told is shared with hello(), so a newcomer starts where the
 * next update goes on. Clients are dropped through drop(), which defers their removal.
 */
#include "class_server.h"

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <cstdio>

#include "browsers.h"
#include "korva/board/facts.h"
#include "message.h"

namespace korva::serve {

namespace {

constexpr int kTickMs = 100;
// A browser may send 20 messages at once and then 5 a second; received() keeps the account.
constexpr double kMessageBurst = 20, kMessagesPerSecond = 5;

QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

QJsonArray sample_json(const LiveSample& sample) {
  QJsonArray row{sample.time};
  for (const std::uint8_t count : sample.counts) row.append(count);
  return row;
}

QJsonObject run_summary(const ClassRun& run) {
  QJsonArray columns;
  for (const std::string& c : run.columns) columns.append(QString::fromStdString(c));
  // JSON numbers are doubles; the room takes only run ids up to 9e15, which a double holds
  // exactly.
  return QJsonObject{{"id", static_cast<double>(run.id)},
                     {"columns", columns},
                     {"samples", static_cast<double>(run.t.size())},
                     {"seconds", run.t.empty() ? 0.0 : run.t.back() - run.t.front()}};
}

QJsonArray runs_json(const ClassPc& pc) {
  QJsonArray runs;
  for (const ClassRun& run : pc.runs) runs.append(run_summary(run));
  return runs;
}

// Three states: true, false, and null while no status has been heard.
QJsonValue online_json(const std::optional<bool>& online) {
  return online ? QJsonValue(*online) : QJsonValue(QJsonValue::Null);
}

}  // namespace

// Held by pointer, so its address stays the same when the list grows: the socket's handlers keep
// that address.
struct ClassServer::Client {
  std::unique_ptr<QWebSocket> socket;
  double budget = kMessageBurst;
  QElapsedTimer since;
  bool gone = false;
};

// The feed is held by reference and has to outlive the server. The room takes its class name from
// the feed's login, so both speak of the same class.
ClassServer::ClassServer(Access access, QHash<QByteArray, PageFile> files, ClassFeed& feed, QObject* parent)
    : QAbstractHttpServer(parent),
      access_(std::move(access)),
      files_(std::move(files)),
      feed_(feed),
      room_(feed.login().class_name) {
  connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &ClassServer::take_sockets);
  connect(&tick_, &QTimer::timeout, this, &ClassServer::tick);
  tick_.start(kTickMs);
}

// An abort may run the disconnected handler, which marks the record but puts off the erase, so the
// list does not change under this loop.
ClassServer::~ClassServer() {
  for (auto& client : clients_) client->socket->abort();
}

bool ClassServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  const bool get = request.method() == QHttpServerRequest::Method::Get;
  const bool upgrade = request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
  // What to return once an answer is written. For a plain request that is true. For an upgrade
  // true would hand the socket on to become a WebSocket, so a refused one returns false.
  const bool handled = !upgrade;
  const QByteArray target = request.url().path(QUrl::FullyEncoded).toUtf8();
  const Verdict verdict = judge(access_, get ? "GET" : "OTHER", target, request.value("host"));
  if (verdict.status == 403) {
    respond(request, socket, 403, "Forbidden: this page needs the address with its view code.\n", "text/plain");
    return handled;
  }
  if (verdict.status == 405) {
    respond(request, socket, 405, "Only GET.\n", "text/plain");
    return handled;
  }
  const QByteArray& name = verdict.name;
  const bool known = verdict.status == 200 && (name == kSocketName.data() || name == kClassRunsXlsx.data() ||
                                               files_.contains(name));
  if (!known) {
    respond(request, socket, 404, "Not found.\n", "text/plain");
    return handled;
  }
  if (upgrade || name == kSocketName.data()) {
    // The live name and an upgrade belong together: a plain GET of it and an upgrade of any other
    // name both end here.
    if (!upgrade || name != kSocketName.data()) {
      respond(request, socket, 400, "The WebSocket is live, and nothing else is one.\n", "text/plain");
    } else if (!origin_allowed(access_, request.value("origin"), request.value("host"))) {
      respond(request, socket, 403, "Forbidden: a WebSocket from another page.\n", "text/plain");
    } else if (clients() >= kMaxClients) {
      respond(request, socket, 503, "Too many browsers at once.\n", "text/plain");
    } else {
      // A bounded system buffer lets what a slow browser leaves unread show up in bytesToWrite(),
      // which send_to_browser() goes by.
      socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSocketSendBuffer);
      return true;  // the upgrade
    }
    return handled;
  }
  if (name == kClassRunsXlsx.data()) {
    // Made within the request from the room as it stands, so ticks and other requests wait until
    // it is done. A failure becomes a 500 answer and does not leave the handler as an exception.
    try {
      respond(request, socket, 200, QByteArray::fromStdString(class_workbook(room_)),
              "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
              "attachment; filename=\"korvalab-class-" + QByteArray::fromStdString(room_.class_name()) + ".xlsx\"");
    } catch (const std::exception& e) {
      respond(request, socket, 500, QByteArray("The workbook could not be made: ") + e.what() + "\n", "text/plain");
    }
    return true;
  }
  // The hash's operator[] would add an empty file for an unknown name; the check for known names
  // above keeps that from happening.
  const PageFile& file = files_[name];
  const bool gzip = !file.gzip.isEmpty() && request.value("accept-encoding").contains("gzip");
  respond(request, socket, 200, gzip ? file.gzip : file.body, file.type, {}, gzip);
  return true;
}

// Left empty on purpose of the return values: where handleRequest() returns false, it has already
// written the answer, and a second one must not follow.
void ClassServer::missingHandler(const QHttpServerRequest&, QTcpSocket*) {}

void ClassServer::respond(const QHttpServerRequest& request, QTcpSocket* socket, int status, const QByteArray& body,
                          const QByteArray& type, const QByteArray& disposition, bool gzip) {
  QHttpServerResponder responder = makeResponder(request, socket);
  write_answer(responder, status, body, type, disposition, gzip);
}

void ClassServer::take_sockets() {
  while (hasPendingWebSocketConnections()) {
    std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
    if (!socket) break;
    socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    socket->setReadBufferSize(4096);
    const QByteArray host = socket->request().rawHeader("Host");
    const QByteArray origin = socket->origin().toUtf8();
    // The handshake's own request is judged again here, with its origin. The client limit is
    // tested again too, since several upgrades can pass it in handleRequest() before the first of
    // them is added to the list.
    const Verdict verdict = judge(access_, "GET", socket->requestUrl().path(QUrl::FullyEncoded).toUtf8(), host);
    QWebSocket* raw = socket.get();
    const bool ours = verdict.status == 200 && verdict.name == kSocketName.data() && origin_allowed(access_, origin, host);
    if (!ours || clients() >= kMaxClients) {
      raw->close(ours ? static_cast<QWebSocketProtocol::CloseCode>(4029) : QWebSocketProtocol::CloseCodePolicyViolated,
                 ours ? "too many browsers" : "not this page");
      // The refused socket lives on to finish its closing handshake and is deleted when that ends,
      // or after a second if the browser never answers. Being the timer's context, a socket
      // deleted earlier cancels it.
      QObject::connect(raw, &QWebSocket::disconnected, raw, &QObject::deleteLater);
      QTimer::singleShot(1000, raw, &QObject::deleteLater);
      // Gives up ownership without deleting, as the two lines above now see to that.
      socket.release();
      continue;
    }
    auto client = std::make_unique<Client>();
    client->socket = std::move(socket);
    client->since.start();
    // The handlers hold this plain pointer. It stays good because drop_browser() disconnects the
    // socket from the server before the record is removed.
    Client* c = client.get();
    connect(raw, &QWebSocket::textMessageReceived, this, [this, c](const QString& text) { received(*c, text); });
    connect(raw, &QWebSocket::binaryMessageReceived, this,
            [this, c] { drop(c, QWebSocketProtocol::CloseCodeDatatypeNotSupported, "text only"); });
    connect(raw, &QWebSocket::disconnected, this, [this, c] { drop(c, QWebSocketProtocol::CloseCodeNormal, {}); });
    // Listed before the greeting, because send() may drop the client and the removal looks for it
    // in the list.
    clients_.push_back(std::move(client));
    send(*c, hello());
  }
}

// A browser asks for one thing: a run's rows, {"type":"run","pc":NAME,"id":ID}.
void ClassServer::received(Client& client, const QString& text) {
  if (client.gone) return;
  const double elapsed = static_cast<double>(client.since.restart()) / 1000.0;
  // The time since the last message earns budget up to the cap, then this message costs 1. From a
  // full 20, the 20th message at once leaves 0 and the 21st gives -1 and ends the connection; 0.2
  // s of waiting earns one more.
  client.budget = std::min(kMessageBurst, client.budget + elapsed * kMessagesPerSecond) - 1.0;
  if (client.budget < 0) {
    drop(&client, QWebSocketProtocol::CloseCodePolicyViolated, "too many messages");
    return;
  }
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
  const QJsonObject ask = doc.object();
  if (!doc.isObject() || ask.value("type").toString() != "run" || !ask.value("pc").isString() ||
      !ask.value("id").isDouble()) {
    drop(&client, QWebSocketProtocol::CloseCodePolicyViolated, "not a message of this page");
    return;
  }
  const std::string pc = ask.value("pc").toString().toStdString();
  const double id = ask.value("id").toDouble();
  // Goes out even when the PC or the run is no longer there, then without "run" and "rows".
  QJsonObject answer{{"type", "run"}, {"pc", ask.value("pc")}, {"id", id}};
  const auto found = room_.pcs().find(pc);
  if (found != room_.pcs().end()) {
    for (const ClassRun& run : found->second.runs) {
      if (static_cast<double>(run.id) != id) continue;
      // Thinned to at most kRunRowsShown rows, evenly, keeping the last.
      const std::size_t width = run.columns.size();
      // Rounded up, so the limit holds: 11 samples with a limit of 4 give (11 + 3) / 4 = 3. An
      // empty run gives step 1 and no rows.
      const std::size_t step = std::max<std::size_t>(1, (run.t.size() + kRunRowsShown - 1) / kRunRowsShown);
      QJsonArray rows;
      for (std::size_t s = 0; s < run.t.size(); s += step) {
        // The last step jumps to the final sample: with 11 samples and step 3 the rows are 0, 3, 6
        // and then 10 in place of 9. The loop ends after it.
        if (s + step >= run.t.size()) s = run.t.size() - 1;
        QJsonArray row{run.t[s]};
        for (std::size_t c = 0; c < width; ++c) row.append(run.values[s * width + c]);
        rows.append(row);
      }
      answer.insert("run", run_summary(run));
      answer.insert("rows", rows);
    }
  }
  send(client, compact(answer));
}

// Safe to repeat for one client: drop_browser() returns at once for a record already marked gone.
void ClassServer::drop(Client* client, QWebSocketProtocol::CloseCode code, const QString& reason) {
  drop_browser(*this, clients_, *client, code, reason);
}

void ClassServer::send(Client& client, const QByteArray& text) { send_to_browser(*this, clients_, client, text, kMaxClassUnsentBytes); }

// The names returned by take() are not used: changes are found by comparing the room with what was
// last sent, so several messages between two ticks make one entry per PC.
void ClassServer::tick() {
  for (const auto& [topic, payload] : feed_.take()) room_.take(topic, payload);
  // Only the last reason of a tick is seen, and it is printed when it differs from the one printed
  // before, so a stream of equal faults gives one line.
  if (room_.last_problem() != problem_told_ && !room_.last_problem().isEmpty()) {
    std::fprintf(stderr, "korvalab serve: dropped %s from the broker\n", room_.last_problem().toUtf8().constData());
    problem_told_ = room_.last_problem();
  }
  QJsonArray changed;
  for (const auto& [name, pc] : room_.pcs()) {
    QJsonObject entry;
    // A PC met for the first time starts at 0 here, with no status and no runs below, so all it
    // has counts as new.
    std::uint64_t& sent = live_sent_[name];
    if (pc.live_seen != sent) {
      // More may have come than the room keeps: after 305 new samples with 300 kept, 300 are sent.
      // With 12 seen, 9 sent and 12 kept, the samples 9 to 11 go out.
      const std::size_t fresh = std::min<std::uint64_t>(pc.live_seen - sent, pc.live.size());
      QJsonArray live;
      for (std::size_t i = pc.live.size() - fresh; i < pc.live.size(); ++i) live.append(sample_json(pc.live[i]));
      entry.insert("live", live);
      sent = pc.live_seen;
    }
    auto& online = online_sent_[name];
    if (online != pc.online) {
      entry.insert("online", online_json(pc.online));
      online = pc.online;
    }
    std::vector<std::uint64_t> ids;
    // Runs are compared by their ids in order, so a run that is added, cleared or pushed out sends
    // the PC's whole list of summaries again, without rows.
    for (const ClassRun& run : pc.runs) ids.push_back(run.id);
    if (runs_sent_[name] != ids) {
      entry.insert("runs", runs_json(pc));
      runs_sent_[name] = std::move(ids);
    }
    if (entry.isEmpty()) continue;
    entry.insert("name", QString::fromStdString(name));
    changed.append(entry);
  }
  const bool broker = feed_.connected();
  if (changed.isEmpty() && dropped() == dropped_sent_ && broker == broker_sent_) return;
  // The record moves on even with no browser there, since hello() builds on it.
  dropped_sent_ = dropped();
  broker_sent_ = broker;
  if (clients_.empty()) return;
  const QByteArray message = compact(QJsonObject{{"type", "update"},
                                                 {"broker", broker},
                                                 {"dropped", static_cast<double>(dropped_sent_)},
                                                 {"pcs", changed}});
  // By index over a list that keeps its length: a client dropped in send() is only marked, and
  // leaves the list from the event loop later.
  for (std::size_t i = 0; i < clients_.size(); ++i) send(*clients_[i], message);
}

// Tells a new browser what the others have been told so far, not the newest state, so the next
// update fits all of them without gaps or repeats.
QByteArray ClassServer::hello() const {
  QJsonArray names;
  for (const std::string_view name : board::kInputNames) names.append(QString::fromUtf8(name.data(), name.size()));
  QJsonArray pcs;
  for (const auto& [name, pc] : room_.pcs()) {
    QJsonArray live;
    const auto sent = live_sent_.find(name);
    // What the browsers have had so far: later ones come with the next update.
    std::size_t have = pc.live.size();
    // No tick has told of this PC yet, so its samples are all left to the update.
    if (sent == live_sent_.end()) {
      have = 0;
    } else if (pc.live_seen > sent->second) {
      // Leaves out the untold samples at the end: 300 kept with 2 untold gives 298. The min stops
      // at zero when more are untold than kept, as the count is unsigned.
      have -= std::min<std::uint64_t>(pc.live_seen - sent->second, have);
    }
    // At most the last kHelloLive of them; the test comes before the subtraction, which would wrap
    // for a shorter list.
    for (std::size_t i = have > kHelloLive ? have - kHelloLive : 0; i < have; ++i) live.append(sample_json(pc.live[i]));
    const auto online = online_sent_.find(name);
    const auto runs = runs_sent_.find(name);
    // Runs still held whose ids were in the last list sent; a PC without such a list gets an empty
    // one.
    QJsonArray run_list;
    if (runs != runs_sent_.end())
      for (const ClassRun& run : pc.runs)
        if (std::find(runs->second.begin(), runs->second.end(), run.id) != runs->second.end())
          run_list.append(run_summary(run));
    pcs.append(QJsonObject{{"name", QString::fromStdString(name)},
                           {"online", online == online_sent_.end() ? QJsonValue(QJsonValue::Null)
                                                                   : online_json(online->second)},
                           {"live", live},
                           {"runs", run_list}});
  }
  return compact(QJsonObject{{"type", "hello"},
                             {"class", QString::fromStdString(room_.class_name())},
                             {"names", names},
                             {"countsPerVolt", board::kCountsPerVolt},
                             {"broker", broker_sent_},
                             {"dropped", static_cast<double>(dropped_sent_)},
                             {"pcs", pcs}});
}

}  // namespace korva::serve
