/*
 * Serves canned HTTP answers on the loopback address at a port the system picks. Bytes from each
 * connection gather in pending_ until the blank line that ends the request head arrives. Serve
 * then records the path and any Authorization value, picks a status and a body, writes one
 * response marked Connection: close, and disconnects. Files maps request paths to bodies, while
 * Paths and LastAuthorization let tests check what was asked. Base gives the URL prefix that ends
 * in /album.
 */
#pragma once
// A small HTTP server on 127.0.0.1 that serves ".meta" files for the web
// metadata comparison's tests and pictures.
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <string>
#include <vector>

namespace velmora::test {

// Answers GET requests by path: "slow" never answers, "huge" sends 2 MB
// with a length, "endless" 2 MB without one; "/edit/secret.meta" wants the
// user "ann" with the password "pw".
class TMetaServer : public QTcpServer {
public:
    std::map<QByteArray, QByteArray> Files;
    std::vector<QByteArray> Paths;
    QByteArray LastAuthorization;

    TMetaServer() {
        // Listening without a port lets the system choose one; Base reads it back with serverPort.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
                // Each socket is deleted once it disconnects, after its single response.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(serverPort()) + "/album"; }

private:
    void Serve(QTcpSocket* socket) {
        // Reads accumulate per socket, because a request head can arrive in pieces; any body after
        // the head is ignored.
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n")) return;
        // The second space-separated token of the request line is the path; value gives an empty
        // array if it is absent.
        const QByteArray path = request.split(' ').value(1);
        Paths.push_back(path);
        for (const QByteArray& line : request.split('\n'))
            if (line.toLower().startsWith("authorization:")) LastAuthorization = line.mid(14).trimmed();
        pending_.erase(socket);
        // The pending bytes are already erased here, so the slow path sends nothing and leaves the
        // socket open.
        if (path.endsWith("slow.meta")) return;
        QByteArray status = "200 OK", body;
        bool length = true;
        if (path.endsWith("huge.meta") || path.endsWith("endless.meta")) {
            body = QByteArray(2 * 1024 * 1024, 'x');
            // Both bodies are 2 MB of 'x', but only the huge path gets a Content-Length; the
            // endless one ends only when the connection closes.
            length = path.endsWith("huge.meta");
        } else if (path.endsWith("secret.meta") &&
                   LastAuthorization != "Basic " + QByteArray("ann:pw").toBase64()) {
            status = "401 Unauthorized";
        } else if (Files.count(path)) {
            body = Files[path];
        } else {
            status = "404 Not Found";
        }
        QByteArray head = "HTTP/1.1 " + status + "\r\nConnection: close\r\n";
        if (status.startsWith("401")) head += "WWW-Authenticate: Basic realm=\"meta\"\r\n";
        if (length) head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        socket->write(head + "\r\n" + body);
        socket->disconnectFromHost();
    }
    std::map<QTcpSocket*, QByteArray> pending_;
};

}  // namespace velmora::test
