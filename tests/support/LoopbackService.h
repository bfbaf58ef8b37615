#pragma once
// For the tests of the services that post or ask over HTTP: the window framework's application
// object, and a web service on the loopback address that keeps each whole request (head and body)
// and answers it as the test says: a canned response, one byte at a time, a long stream written as
// fast as the client takes it, or never.
#include <QApplication>
#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <functional>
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
    // How one request is answered.
    struct TAnswer {
        QByteArray data;       // written first: a whole response, or a head for the fill
        int dripMs = 0;        // > 0: data goes out one byte every dripMs
        qint64 fillBytes = 0;  // then this many bytes of '9', written as fast as the client reads them
        bool answer = true;    // false: the request is kept and never answered
    };
    using TResponder = std::function<TAnswer(const QByteArray& request)>;

    // The head of a response; a negative length leaves Content-Length out (the body ends with the
    // connection).
    static QByteArray Head(int status, const QByteArray& contentType, qint64 length) {
        return "HTTP/1.1 " + QByteArray::number(status) + " Canned\r\nContent-Type: " + contentType + "\r\n" +
               (length < 0 ? QByteArray() : "Content-Length: " + QByteArray::number(length) + "\r\n") +
               "Connection: close\r\n\r\n";
    }
    // A response with this status, content type and body, closing the connection.
    static QByteArray Response(int status, const QByteArray& contentType, const QByteArray& body) {
        return Head(status, contentType, body.size()) + body;
    }
    // A 200 response whose body is text followed by spaces up to size bytes.
    static QByteArray Padded(const QByteArray& contentType, const QByteArray& text, qsizetype size) {
        return Response(200, contentType, text + QByteArray(size - text.size(), ' '));
    }
    // More than the loopback connection buffers hold: a client that stops reading keeps it from ending.
    static constexpr qint64 kLongStream = 64 * 1024 * 1024;
    // A 200 response of kLongStream bytes, with or without its length, written as the client reads.
    static TAnswer LongStream(const QByteArray& contentType, bool withLength) {
        return {Head(200, contentType, withLength ? kLongStream : -1), 0, kLongStream};
    }
    // A redirect to location.
    static QByteArray Redirect(int status, const std::string& location) {
        return "HTTP/1.1 " + QByteArray::number(status) + " Moved\r\nLocation: " + QByteArray::fromStdString(location) +
               "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

    explicit TLoopbackService(QByteArray response, bool answer = true)
        : TLoopbackService([response, answer](const QByteArray&) {
              return TAnswer{response, 0, 0, answer};
          }) {}

    explicit TLoopbackService(TResponder responder) : responder_(std::move(responder)) {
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
                    auto out = std::make_shared<TOutgoing>();
                    out->answer = responder_(requests.back());
                    if (!out->answer.answer) return;
                    QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                                     [this, socket, out] { Fill(socket, out); });
                    Send(socket, out);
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
    // Answers written to their end (a client that stops reading keeps a long one from ending).
    int finishedAnswers = 0;

private:
    struct TOutgoing {
        TAnswer answer;
        qsizetype at = 0;
        qint64 filled = 0;
        bool done = false;
    };
    static constexpr qint64 kChunk = 64 * 1024;

    void Send(QTcpSocket* socket, const std::shared_ptr<TOutgoing>& out) {
        if (socket->state() != QAbstractSocket::ConnectedState) return;
        const QByteArray& data = out->answer.data;
        if (out->answer.dripMs > 0 && out->at < data.size()) {
            socket->write(data.mid(out->at++, 1));
            if (out->at < data.size()) {
                QTimer::singleShot(out->answer.dripMs, socket, [this, socket, out] { Send(socket, out); });
                return;
            }
        } else if (out->at < data.size()) {
            socket->write(data.mid(out->at));
            out->at = data.size();
        }
        Fill(socket, out);
    }

    // Keeps only a few chunks queued, so what is written is what the client reads.
    void Fill(QTcpSocket* socket, const std::shared_ptr<TOutgoing>& out) {
        if (out->done || out->at < out->answer.data.size() || socket->state() != QAbstractSocket::ConnectedState)
            return;
        while (out->filled < out->answer.fillBytes && socket->bytesToWrite() < 4 * kChunk) {
            const qint64 n = std::min(kChunk, out->answer.fillBytes - out->filled);
            socket->write(QByteArray(n, '9'));
            out->filled += n;
        }
        if (out->filled < out->answer.fillBytes) return;
        out->done = true;
        ++finishedAnswers;
        socket->disconnectFromHost();
    }

    TResponder responder_;
    QTcpServer server_;
    bool listening_ = false;
};

}  // namespace mt::test
