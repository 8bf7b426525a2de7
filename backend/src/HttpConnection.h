#pragma once

#include "HttpResponse.h"
#include "RecordedRequest.h"

#include <QObject>

class QTcpSocket;

namespace backend {

// One client connection: reads HTTP/1.1 requests with Content-Length bodies, hands each to the
// server and writes the answer it is given. Requests are answered in order; a pipelined request
// waits until the one before it has its answer. The connection never answers by itself except
// for requests it cannot parse, which get 400 and a close.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    HttpConnection(QTcpSocket* socket, QObject* parent);
    ~HttpConnection() override;

    // Answers the request last handed out; then reads the next one, if any.
    void respond(const HttpResponse& response);
    bool isAwaitingAnswer() const { return m_awaitingAnswer; }
    // Writes the answer's head and half its body and nothing more: then closes the connection,
    // or leaves it open and silent until the client gives up.
    void respondCut(const HttpResponse& response, bool thenClose);

signals:
    void requestReady(backend::HttpConnection* connection, const backend::RecordedRequest& request);
    void closed(backend::HttpConnection* connection);

private:
    enum class Step { Head, Body, Parsed, Invalid };

    void readRequests();
    Step readHead();
    void rejectAndClose(int status);

    QTcpSocket* m_socket;
    QByteArray m_buffer;
    RecordedRequest m_current;
    qsizetype m_bodyLength = 0;
    bool m_readingBody = false;
    bool m_keepAlive = true;
    bool m_awaitingAnswer = false;
    bool m_closing = false;
};

} // namespace backend
