#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the update's tests. It serves
// from a table of paths in the thread that creates it, so it answers while
// the client under test runs its local event loop.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <map>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace velmora::test {

struct TTestAnswer {
    int Status = 200;
    QByteArray Body{};
    bool Hang = false;      // never answer (a time-out)
    bool BreakOff = false;  // announce the whole body, send half, then close
    QByteArray Location{};  // a redirect's target
};

class TTestHttpServer : public QObject {
public:
    TTestHttpServer();
    ~TTestHttpServer() override;

    // "http://127.0.0.1:PORT/" + `folder` with a trailing "/".
    std::string Url(const std::string& folder = "") const;
    // Answers GET /`path`; a path not in the table gets 404.
    void Serve(const std::string& path, TTestAnswer answer) { answers_[path] = std::move(answer); }
    void Serve(const std::string& path, const std::string& body) { Serve(path, TTestAnswer{.Body = QByteArray::fromStdString(body)}); }
    // Paths requested, in order.
    const std::vector<std::string>& Requests() const { return requests_; }

private:
    void Answer(QTcpSocket* socket);

    QTcpServer* server_;
    std::map<std::string, TTestAnswer> answers_;
    std::vector<std::string> requests_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

}  // namespace velmora::test
