// The server of the page: HTTP for the page's few files and the recording's
// downloads, a WebSocket per browser for the live values, the recording and
// the outputs. Everything runs on the program's main thread; the board is read
// by the feed's capture session.
//
// Each browser's socket takes frames 20 times a second. One whose frames pile
// up unsent (it stopped reading) is dropped, so that a stalled browser costs
// the server a bounded amount of memory; at most kMaxClients sockets at once.
#pragma once

#include <QAbstractHttpServer>
#include <QHttpServerResponder>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QWebSocket>
#include <memory>
#include <optional>
#include <vector>

#include "board_feed.h"
#include "korva/recorder/export.h"
#include "korva/recorder/run.h"
#include "rules.h"

namespace korva::serve {

inline constexpr int kMaxClients = 64;
// Unsent bytes after which a browser counts as no longer reading: some five
// seconds of frames at the fastest capture.
inline constexpr qint64 kMaxUnsentBytes = 128 * 1024;
// The kernel's send buffer of a browser's socket.
inline constexpr int kSocketSendBuffer = 32 * 1024;
// The longest recording, in samples: then it stops by itself.
inline constexpr std::size_t kMaxRecordingSamples = 2'000'000;

struct PageFile {
  QByteArray body;
  QByteArray type;
  QByteArray gzip;  // the body gzipped, for a browser that takes it (empty: none)
};

// `data` gzipped (RFC 1952), or empty when zlib fails.
QByteArray gzipped(const QByteArray& data);

// An answer with the page's headers: no caching, no sniffing, no framing, the
// page's content security policy.
void write_answer(QHttpServerResponder& responder, int status, const QByteArray& body, const QByteArray& type,
                  const QByteArray& disposition = {}, bool gzip = false);

class Server : public QAbstractHttpServer {
  Q_OBJECT

 public:
  Server(Access access, QByteArray control_code, QHash<QByteArray, PageFile> files, BoardFeed& feed,
         QObject* parent = nullptr);
  ~Server() override;
  Q_DISABLE_COPY_MOVE(Server)

  int clients() const { return static_cast<int>(clients_.size()); }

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
  void broadcast(const QByteArray& text);
  void tick();
  void set_recording(bool on);
  QByteArray hello(const Client& client) const;
  QByteArray outputs_message() const;
  QByteArray status_message() const;

  Access access_;
  QByteArray control_code_;
  QHash<QByteArray, PageFile> files_;
  BoardFeed& feed_;
  recorder::Quantities quantities_;
  std::vector<std::unique_ptr<Client>> clients_;
  QTimer frame_;
  std::vector<double> t_;
  std::vector<std::uint8_t> counts_;
  std::vector<std::uint8_t> newest_;  // the newest count of each input, once there is one
  std::optional<recorder::Run> run_;
  bool recording_ = false;
  double record_start_ = 0.0;
  int runs_ = 0;
  QString board_error_;
};

}  // namespace korva::serve
