/*
 * Holds the caller in a local event loop until a network reply ends or a limit stops it. The size,
 * deadline and cancel checks share one stop function, which keeps the first reason and aborts the
 * reply, and the abort ends the loop. What came in is then sorted into no answer, an HTTP error
 * with its body, or a normal body.
 */
#include "support/UServiceReply.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>

namespace mt::support {

TServiceReply AwaitServiceReply(QNetworkReply& reply, const TServiceLimits& limits) {
    TServiceReply result;
    std::string stopped;
    const auto stop = [&](const std::string& why) {
        if (!stopped.empty()) return;
        stopped = why;
        reply.abort();
    };
    const std::string tooLong =
        "The reply is larger than " + std::to_string(limits.maxBytes / 1024) + " KiB, so it was cut off.";
    // Qt holds no more than this unread; the rest waits in the connection until the reply is cut off.
    reply.setReadBufferSize(limits.maxBytes + 1);
    QEventLoop loop;
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits.maxBytes) stop(tooLong);
    });
    QObject::connect(&reply, &QNetworkReply::readyRead, &loop, [&] {
        // The extra byte in the buffer makes this test possible: with a limit of 524288 the count
        // can reach 524289.
        if (reply.bytesAvailable() > limits.maxBytes) stop(tooLong);
    });
    QTimer deadline;
    if (limits.deadlineMs > 0) {
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            stop("No complete reply within " + QString::number(limits.deadlineMs / 1000.0).toStdString() + " seconds.");
        });
        deadline.start(limits.deadlineMs);
    }
    QTimer poll;
    if (limits.cancelled) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (limits.cancelled()) stop("Cancelled.");
        });
        poll.start(50);
    }
    // A reply that has already finished emits no further finished signal, so the loop would miss
    // its end.
    if (!reply.isFinished()) loop.exec();
    result.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!stopped.empty()) {
        result.error = stopped;
        return result;
    }
    if (reply.error() != QNetworkReply::NoError) {
        result.error = reply.errorString().toStdString();
        // Qt reports a status such as 404 as an error, yet it is an answer with a body. Below 400
        // there is none to go by, for instance status 0 when no response arrived.
        if (result.status < 400) return result;
    }
    result.answered = true;
    result.body = reply.readAll();
    return result;
}

}  // namespace mt::support
