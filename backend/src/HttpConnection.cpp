#include "HttpConnection.h"

#include "HttpHead.h"
#include "Messages.h"
#include "StreamedBody.h"

#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <sys/socket.h>

namespace backend {

namespace {

bool isDigits(const QByteArray& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the socket takes in ahead of the parser; past it the client waits (TCP's own flow
// control), so that unread requests do not pile up in memory.
constexpr qint64 kSocketBufferBytes = 64 * 1024;

} // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, const ConnectionLimits& limits, BodyBudget& budget,
                               QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_limits(limits)
    , m_budget(budget)
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kSocketBufferBytes);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpConnection::timedOut);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequests);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::outputWritten);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::markClosed);
    wait(Wait::Idle);
}

HttpConnection::~HttpConnection()
{
    m_closed = true;
    releaseClaim();
    m_socket->disconnect(this);  // no closed() from a connection being destroyed
    m_socket->abort();
}

void HttpConnection::respond(const HttpResponse& response)
{
    if (!m_awaitingAnswer || m_closing || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_awaitingAnswer = false;
    releaseClaim();
    m_socket->write(response.serialize(m_keepAlive));
    if (!m_keepAlive) {
        m_closing = true;
        wait(Wait::Flush);
        m_socket->disconnectFromHost();  // after the pending bytes are written
        return;
    }
    wait(m_buffer.isEmpty() && m_socket->bytesAvailable() == 0 ? Wait::Idle : Wait::Request);
    // A pipelined request may already be buffered; read it on the next turn of the loop.
    QTimer::singleShot(0, this, &HttpConnection::readRequests);
}

void HttpConnection::respondCut(const HttpResponse& response, bool thenClose)
{
    if (!m_awaitingAnswer || m_closing || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_awaitingAnswer = false;
    releaseClaim();
    const QByteArray whole = response.serialize(m_keepAlive);
    m_socket->write(whole.left(whole.size() - response.body.size() + response.body.size() / 2));
    if (thenClose) {
        m_closing = true;
        wait(Wait::Flush);
        m_socket->disconnectFromHost();
        return;
    }
    // Left hanging: nothing more is read or answered, and no time-out closes it.
    m_stalled = true;
    wait(Wait::None);
}

void HttpConnection::respondStreamed(const HttpResponse& response, qint64 bodyBytes, bool announceLength)
{
    if (!m_awaitingAnswer || m_closing || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_awaitingAnswer = false;
    releaseClaim();
    // Nothing more is read; the client reads the body for as long as it likes.
    m_streaming = true;
    wait(Wait::None);
    m_socket->write(response.serializeHead(false, announceLength ? bodyBytes : -1));
    new StreamedBody(m_socket, bodyBytes, [this] {
        m_closing = true;
        wait(Wait::Flush);
        m_socket->disconnectFromHost();  // after the pending bytes are written
    }, this);
}

void HttpConnection::refuse()
{
    m_refused = true;
    rejectAndClose(503);
}

void HttpConnection::readRequests()
{
    if (m_closing || m_stalled || m_streaming) {
        m_socket->readAll();  // what a rejected client still sends is read and dropped
        return;
    }
    while (!m_awaitingAnswer && !m_closing) {
        if (!m_readingBody && m_socket->bytesToWrite() > m_limits.maxPendingOutputBytes) {
            // The client is not taking its answers: read nothing more of it until it does, and
            // give up on it if it takes none for as long as a request may take.
            if (!m_outputFull) {
                m_outputFull = true;
                wait(Wait::Flush);
            }
            return;
        }
        if (!m_readingBody) {
            // Only as much as a head may take: past it the head is too large anyway.
            m_buffer += readUpTo(m_limits.maxHeadBytes + 1 - m_buffer.size());
            // Tolerate empty lines between requests.
            while (m_buffer.startsWith('\n') || m_buffer.startsWith("\r\n"))
                m_buffer.remove(0, m_buffer.startsWith('\n') ? 1 : 2);
            if (m_buffer.isEmpty()) {
                if (m_socket->bytesAvailable() > 0)
                    continue;
                return;
            }
            if (m_waiting != Wait::Request)
                wait(Wait::Request);  // the time-out runs from a request's first byte
            if (readHead() != Step::Body)
                return;
        }
        if (!readBody())
            return;
        m_readingBody = false;
        m_awaitingAnswer = true;
        wait(Wait::None);  // however long the answer takes
        const RecordedRequest request = std::exchange(m_current, {});
        emit requestReady(this, request);
    }
}

void HttpConnection::outputWritten()
{
    finishClosing();
    if (!m_outputFull || m_closing)
        return;
    if (m_socket->bytesToWrite() > m_limits.maxPendingOutputBytes) {
        wait(Wait::Flush);  // it is taking them, slowly: the time-out runs from its last read
        return;
    }
    m_outputFull = false;
    wait(m_buffer.isEmpty() && m_socket->bytesAvailable() == 0 ? Wait::Idle : Wait::Request);
    readRequests();
}

bool HttpConnection::readBody()
{
    // What follows the head in the buffer comes first, then the socket, never past the end.
    const qsizetype fromBuffer = qMin(m_buffer.size(), m_bodyLength - m_current.body.size());
    appendToBody(QByteArrayView(m_buffer).first(fromBuffer));
    m_buffer.remove(0, fromBuffer);
    if (m_current.body.size() < m_bodyLength)
        appendToBody(readUpTo(m_bodyLength - m_current.body.size()));
    return m_current.body.size() == m_bodyLength;
}

void HttpConnection::appendToBody(QByteArrayView bytes)
{
    // Room grows with what has arrived (at most twice it) and never past the announced length:
    // nothing is set aside for bytes not yet sent, and a whole body has no spare capacity.
    QByteArray& body = m_current.body;
    const qsizetype needed = body.size() + bytes.size();
    if (body.capacity() < needed)
        body.reserve(qMin(m_bodyLength, qMax(needed, 2 * body.size())));
    body.append(bytes);
}

QByteArray HttpConnection::readUpTo(qsizetype bytes)
{
    // Only what is there: read(n) would first set aside all of n.
    return m_socket->read(qMin(qint64(bytes), m_socket->bytesAvailable()));
}

HttpConnection::Step HttpConnection::readHead()
{
    const HttpHead head = HttpHead::find(m_buffer);
    if (head.length < 0 ? m_buffer.size() > m_limits.maxHeadBytes : head.consumed > m_limits.maxHeadBytes) {
        rejectAndClose(431);
        return Step::Invalid;
    }
    if (head.length < 0)
        return Step::Head;
    const QList<QByteArray> lines = HttpHead::lines(m_buffer.left(head.length));
    m_buffer.remove(0, head.consumed);

    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        rejectAndClose(400);
        return Step::Invalid;
    }
    const QByteArray& target = requestLine[1];
    const QUrl url = QUrl::fromEncoded(target.startsWith('/') ? "http://localhost" + target : target,
                                       QUrl::TolerantMode);
    if (!url.isValid() || url.path().isEmpty()) {
        rejectAndClose(400);
        return Step::Invalid;
    }
    m_current = {};
    m_current.method = requestLine[0];
    m_current.path = url.path(QUrl::FullyDecoded);
    m_current.query = QUrlQuery(url.query(QUrl::FullyEncoded));

    QByteArray lengthText;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            rejectAndClose(400);
            return Step::Invalid;
        }
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // A length given twice must agree, or the body's end would be a guess.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            if (!isDigits(value) || (!lengthText.isEmpty() && value.toLongLong() != lengthText.toLongLong())) {
                rejectAndClose(400);
                return Step::Invalid;
            }
            lengthText = value;
        }
        m_current.headers.append({name, value});
    }

    const QByteArray connection = m_current.header("Connection").toLower();
    m_keepAlive = requestLine[2] == "HTTP/1.0" ? connection.contains("keep-alive")
                                                : !connection.contains("close");

    const QByteArray encoding = m_current.header("Transfer-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") {
        rejectAndClose(501);
        return Step::Invalid;
    }
    bool ok = true;
    m_bodyLength = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
    const qsizetype limit = m_current.hasFormBody() ? m_limits.maxFormBytes : m_limits.maxBodyBytes;
    if (!ok || m_bodyLength > limit) {
        rejectAndClose(413);
        return Step::Invalid;
    }
    if (!m_budget.claim(m_bodyLength)) {
        rejectAndClose(503);
        return Step::Invalid;
    }
    m_claimed = m_bodyLength;
    if (m_bodyLength > m_buffer.size() && m_current.header("Expect").toLower() == "100-continue")
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    m_readingBody = true;
    return Step::Body;
}

void HttpConnection::rejectAndClose(int status)
{
    m_closing = true;
    releaseClaim();
    m_buffer = QByteArray();
    m_current = {};
    const QString message = status == 503 ? Messages::busy() : Messages::badRequest();
    m_socket->write(HttpResponse::failure(message, QJsonValue::Null, status).serialize(false));
    // The client may still be sending: closing now would reset the connection before it reads
    // the answer. Stop sending once the answer is out and drop what arrives until it closes.
    wait(Wait::Linger);
    finishClosing();
}

void HttpConnection::finishClosing()
{
    // Only a rejecting connection is still open for reading while closing.
    if (!m_closing || m_closed || m_socket->bytesToWrite() > 0
        || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
}

void HttpConnection::wait(Wait what)
{
    m_waiting = what;
    const int ms = what == Wait::Idle      ? m_limits.idleTimeoutMs
                   : what == Wait::Request ? m_limits.requestTimeoutMs
                   : what == Wait::Flush   ? m_limits.requestTimeoutMs
                   : what == Wait::Linger  ? m_limits.lingerMs
                                           : 0;
    if (ms > 0)
        m_timer.start(ms);
    else
        m_timer.stop();
}

void HttpConnection::timedOut()
{
    switch (m_waiting) {
    case Wait::Idle:
        m_closing = true;
        wait(Wait::Linger);
        m_socket->disconnectFromHost();
        break;
    case Wait::Request:
        rejectAndClose(408);
        break;
    case Wait::Flush:
    case Wait::Linger:
        m_socket->abort();
        markClosed();
        break;
    case Wait::None:
        break;
    }
}

void HttpConnection::markClosed()
{
    if (m_closed)
        return;
    m_closed = true;
    m_timer.stop();
    releaseClaim();
    emit closed(this);
}

void HttpConnection::releaseClaim()
{
    m_budget.release(std::exchange(m_claimed, 0));
}

} // namespace backend
