#pragma once
// For the tests of the services that post or ask over HTTP: the window framework's application
// object, and a web service on the loopback address that keeps each whole request (head and body)
// and answers with a canned response, or never answers.
#include <QApplication>
#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <string>
#include <vector>

namespace mt::test {

// One application object for the whole test process.
inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "marrowtab_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class TLoopbackService {
public:
    // A response with this status, content type and body, closing the connection.
    static QByteArray Response(int status, const QByteArray& contentType, const QByteArray& body) {
        return "HTTP/1.1 " + QByteArray::number(status) + " Canned\r\nContent-Type: " + contentType +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    explicit TLoopbackService(QByteArray response, bool answer = true)
        : response_(std::move(response)), answer_(answer) {
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(&server_);
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    // The whole request: its head, then as many bytes as Content-Length says.
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0) return;
                    const QByteArray head = buffer->left(end).toLower();
                    const qsizetype at = head.indexOf("content-length:");
                    const qsizetype length =
                        at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                    if (buffer->size() < end + 4 + length) return;
                    requests.push_back(*buffer);
                    buffer->clear();
                    if (!answer_) return;
                    socket->write(response_);
                    socket->disconnectFromHost();
                });
            }
        });
        listening_ = server_.listen(QHostAddress::LocalHost, 0);
    }
    bool Listening() const { return listening_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
    // The first line of a request ("GET /path HTTP/1.1").
    std::string RequestLine(std::size_t i) const {
        return requests.at(i).left(requests.at(i).indexOf("\r\n")).toStdString();
    }

    std::vector<QByteArray> requests;

private:
    QTcpServer server_;
    QByteArray response_;
    bool answer_;
    bool listening_ = false;
};

}  // namespace mt::test
