#pragma once
// Waiting for the reply of one of the maker's web services. A reply is taken only within limits:
// at most maxBytes of body, cut off as it arrives (so a broken or hostile service cannot make the
// program hold more), an overall deadline besides the request's own inactivity timeout, and a way
// to cancel. Whatever ends the wait early leaves no answer.
#include <QByteArray>
#include <functional>
#include <string>

class QNetworkReply;

namespace mt::support {

struct TServiceLimits {
    qint64 maxBytes = 0;
    int deadlineMs = 0;               // 0: only the request's inactivity timeout
    std::function<bool()> cancelled;  // polled while waiting
};

struct TServiceReply {
    // False when there is no reply to go by: no connection, timed out, cut off, cancelled, or a
    // redirect refused or going round in circles. An HTTP error status is an answer.
    bool answered = false;
    int status = 0;
    QByteArray body;    // at most maxBytes
    std::string error;  // why there is no answer, or the text of an HTTP error
};

// Runs an event loop of the calling thread, user input included, until the reply ends or a limit
// ends it.
TServiceReply AwaitServiceReply(QNetworkReply& reply, const TServiceLimits& limits);

}  // namespace mt::support
