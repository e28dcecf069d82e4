/*
 * Serves canned HTTP answers on the loopback address. The constructor listens on a port the OS
 * picks and wires each accepted socket to Answer. Answer buffers that socket's bytes until the
 * header ends, records the path, and writes the table's answer, or a 404 when the path is not in
 * the table, then closes. A socket's buffer is dropped and the socket freed when it disconnects.
 */
#include "TestHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace velmora::test {

TTestHttpServer::TTestHttpServer() : server_(new QTcpServer(this)) {
    // Port 0 lets the OS choose a free port; Url reads the chosen one back with serverPort.
    server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Answer(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Erasing the buffer keeps pending_ from holding a pointer to a freed socket;
                // deleteLater defers the delete until this signal has been handled.
                pending_.erase(socket);
                socket->deleteLater();
            });
        }
    });
}

TTestHttpServer::~TTestHttpServer() = default;

std::string TTestHttpServer::Url(const std::string& folder) const {
    std::string url = "http://127.0.0.1:" + std::to_string(server_->serverPort()) + "/" + folder;
    if (url.back() != '/') url += '/';
    return url;
}

void TTestHttpServer::Answer(QTcpSocket* socket) {
    QByteArray& request = pending_[socket];
    request += socket->readAll();
    // A request can arrive in several pieces, so nothing is answered until the blank line that
    // ends the header.
    if (!request.contains("\r\n\r\n")) return;
    const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
    request.clear();
    const std::string path =
        words.size() > 1 ? QUrl::fromPercentEncoding(words[1]).toStdString().substr(1) : std::string();
    requests_.push_back(path);
    const auto it = answers_.find(path);
    const TTestAnswer answer = it != answers_.end() ? it->second : TTestAnswer{.Status = 404, .Body = "not found"};
    // A hanging answer writes nothing and leaves the socket open, so the client runs into its own
    // time limit.
    if (answer.Hang) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.Status) + " X\r\n";
    head += "Content-Length: " + QByteArray::number(answer.Body.size()) + "\r\nConnection: close\r\n";
    if (!answer.Location.isEmpty()) head += "Location: " + answer.Location + "\r\n";
    socket->write(head + "\r\n");
    // BreakOff announces the full Content-Length but sends only half the body before closing.
    socket->write(answer.BreakOff ? answer.Body.left(answer.Body.size() / 2) : answer.Body);
    socket->disconnectFromHost();
}

}  // namespace velmora::test
