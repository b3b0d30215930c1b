// The teacher's page (korvalab serve --class): the same HTTP and WebSocket
// rules as the board's page (the fixed table of files, the view code, the Host
// and Origin checks, at most kMaxClients browsers, a browser that stops reading
// dropped), with the class's broker instead of a board. Ten times a second the
// messages the feed heard go into the room and what changed goes to every
// browser: each PC's status and new live values; a run's rows only to a browser
// that asks for them. "class-runs.xlsx" is the class's runs in one workbook.
#pragma once

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QWebSocket>
#include <map>
#include <memory>
#include <vector>

#include "class_feed.h"
#include "class_room.h"
#include "rules.h"
#include "server.h"

namespace korva::serve {

// A class browser's unsent bytes past which it counts as no longer reading:
// the first message carries the whole class, some seconds of a school's.
inline constexpr qint64 kMaxClassUnsentBytes = 2 * 1024 * 1024;
// The rows of a run a browser gets for its graph, at most.
inline constexpr std::size_t kRunRowsShown = 600;
// The live samples of each PC in a browser's first message.
inline constexpr std::size_t kHelloLive = 50;

class ClassServer : public QAbstractHttpServer {
  Q_OBJECT

 public:
  ClassServer(Access access, QHash<QByteArray, PageFile> files, ClassFeed& feed, QObject* parent = nullptr);
  ~ClassServer() override;
  Q_DISABLE_COPY_MOVE(ClassServer)

  int clients() const { return static_cast<int>(clients_.size()); }
  const ClassRoom& room() const { return room_; }

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  struct Client;
  void respond(const QHttpServerRequest& request, QTcpSocket* socket, int status, const QByteArray& body,
               const QByteArray& type, const QByteArray& disposition = {}, bool gzip = false);
  void take_sockets();
  void received(Client& client, const QString& text);
  void drop(Client* client, QWebSocketProtocol::CloseCode code, const QString& reason);
  void send(Client& client, const QByteArray& text);
  void tick();
  QByteArray hello() const;
  std::uint64_t dropped() const { return room_.dropped() + feed_.overflowed(); }

  Access access_;
  QHash<QByteArray, PageFile> files_;
  ClassFeed& feed_;
  ClassRoom room_;
  std::vector<std::unique_ptr<Client>> clients_;
  QTimer tick_;
  std::map<std::string, std::uint64_t> live_sent_;  // each PC's live messages sent to the browsers
  std::map<std::string, std::vector<std::uint64_t>> runs_sent_;
  std::map<std::string, std::optional<bool>> online_sent_;
  std::uint64_t dropped_sent_ = 0;
  bool broker_sent_ = false;
  QString problem_told_;
};

}  // namespace korva::serve
