// The browsers' sockets of a server (the board's page and the teacher's): each
// held as a client record with its `socket` (std::unique_ptr<QWebSocket>) and
// its `gone` mark, in a list the server owns.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace korva::serve {

// Closes `client`'s socket once: at once for a normal end, else with `code`
// and `reason`. The record leaves `clients` once the events of its socket are
// over, never while one of them may still reach it.
template <class Client>
void drop_browser(QObject& owner, std::vector<std::unique_ptr<Client>>& clients, Client& client,
                  QWebSocketProtocol::CloseCode code, const QString& reason) {
  if (client.gone) return;
  client.gone = true;
  QWebSocket* socket = client.socket.get();
  socket->disconnect(&owner);
  if (code == QWebSocketProtocol::CloseCodeNormal) {
    socket->abort();
  } else {
    socket->close(code, reason);
  }
  QTimer::singleShot(0, &owner, [&clients] {
    std::erase_if(clients, [](const std::unique_ptr<Client>& c) {
      if (!c->gone) return false;
      c->socket.release()->deleteLater();
      return true;
    });
  });
}

// Sends `text` to `client`; a browser that stopped reading, with more than
// `max_unsent` bytes waiting for it, is dropped instead, so that its frames
// never pile up in the server.
template <class Client>
void send_to_browser(QObject& owner, std::vector<std::unique_ptr<Client>>& clients, Client& client,
                     const QByteArray& text, qint64 max_unsent) {
  if (client.gone) return;
  if (client.socket->bytesToWrite() > max_unsent) {
    std::fprintf(stderr, "korvalab serve: dropped a browser that stopped reading (%s)\n",
                 client.socket->peerAddress().toString().toUtf8().constData());
    client.socket->abort();
    drop_browser(owner, clients, client, QWebSocketProtocol::CloseCodeNormal, {});
    return;
  }
  client.socket->sendTextMessage(QString::fromUtf8(text));
}

}  // namespace korva::serve
