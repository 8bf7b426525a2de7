#pragma once

#include "BodyBudget.h"
#include "ConnectionLimits.h"
#include "HttpResponse.h"
#include "RecordedRequest.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace backend {

// One client connection: reads HTTP/1.1 requests with Content-Length bodies, hands each to the
// server and writes the answer it is given. Requests are answered in order; a pipelined request
// is not read until the one before it has its answer, nor while more of the answers before it
// wait for the client than the limits allow. A body too large for one request is answered 413,
// one that the shared budget has no room for 503, both before it is read. The connection never
// answers by itself except for requests it cannot parse or that do not arrive in time, which
// get an error and a close.
// An idle connection closes after the idle time-out; one waiting for its answer never times out.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    HttpConnection(QTcpSocket* socket, const ConnectionLimits& limits, BodyBudget& budget, QObject* parent);
    ~HttpConnection() override;

    // Answers the request last handed out; then reads the next one, if any.
    void respond(const HttpResponse& response);
    bool isAwaitingAnswer() const { return m_awaitingAnswer; }
    // Writes the answer's head and half its body and nothing more: then closes the connection,
    // or leaves it open and silent until the client gives up.
    void respondCut(const HttpResponse& response, bool thenClose);
    // Writes the answer's head and then a JSON body of bodyBytes, made as the client reads it,
    // and closes. Without announceLength the head gives no length: the close ends the body.
    void respondStreamed(const HttpResponse& response, qint64 bodyBytes, bool announceLength);

    // Turns the client away with 503 and closes, instead of serving it.
    void refuse();
    bool isRefused() const { return m_refused; }

signals:
    void requestReady(backend::HttpConnection* connection, const backend::RecordedRequest& request);
    // Emitted once, when the connection has closed; the connection may then be deleted.
    void closed(backend::HttpConnection* connection);

private:
    enum class Step { Head, Body, Invalid };
    // What the timer is waiting for: the next request, the rest of one, the last answer to be
    // written, or a rejected client to stop sending.
    enum class Wait { None, Idle, Request, Flush, Linger };

    void readRequests();
    void outputWritten();
    Step readHead();
    bool readBody();
    void appendToBody(QByteArrayView bytes);
    QByteArray readUpTo(qsizetype bytes);
    void releaseClaim();
    void rejectAndClose(int status);
    void finishClosing();
    void wait(Wait what);
    void timedOut();
    void markClosed();

    QTcpSocket* m_socket;
    ConnectionLimits m_limits;
    BodyBudget& m_budget;
    qsizetype m_claimed = 0;  // of the budget, for the body being read or answered
    QTimer m_timer;
    Wait m_waiting = Wait::None;
    QByteArray m_buffer;
    RecordedRequest m_current;
    qsizetype m_bodyLength = 0;
    bool m_readingBody = false;
    bool m_keepAlive = true;
    bool m_awaitingAnswer = false;
    bool m_closing = false;
    bool m_closed = false;
    bool m_refused = false;
    bool m_stalled = false;  // answered in part and left hanging on purpose
    bool m_streaming = false;  // writing a streamed answer; nothing more is read
    bool m_outputFull = false;  // no request is read until the client takes its answers
};

} // namespace backend
