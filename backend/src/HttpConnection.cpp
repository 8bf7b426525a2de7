#include "HttpConnection.h"

#include "Messages.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace backend {

namespace {
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qsizetype kMaxBodyBytes = 32 * 1024 * 1024;
}

HttpConnection::HttpConnection(QTcpSocket* socket, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readRequests);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { emit closed(this); });
}

HttpConnection::~HttpConnection()
{
    m_socket->disconnect(this);  // no closed() from a connection being destroyed
    m_socket->abort();
}

void HttpConnection::respond(const HttpResponse& response)
{
    if (!m_awaitingAnswer || m_closing || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_awaitingAnswer = false;
    m_socket->write(response.serialize(m_keepAlive));
    if (!m_keepAlive) {
        m_closing = true;
        m_socket->disconnectFromHost();  // after the pending bytes are written
        return;
    }
    // A pipelined request may already be buffered; read it on the next turn of the loop.
    QTimer::singleShot(0, this, &HttpConnection::readRequests);
}

void HttpConnection::respondCut(const HttpResponse& response, bool thenClose)
{
    if (!m_awaitingAnswer || m_closing || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_awaitingAnswer = false;
    m_closing = true;  // reads nothing more
    const QByteArray whole = response.serialize(m_keepAlive);
    m_socket->write(whole.left(whole.size() - response.body.size() + response.body.size() / 2));
    if (thenClose)
        m_socket->disconnectFromHost();
}

void HttpConnection::readRequests()
{
    if (m_closing)
        return;
    m_buffer += m_socket->readAll();
    while (!m_awaitingAnswer && !m_closing) {
        if (!m_readingBody) {
            const Step step = readHead();
            if (step == Step::Head || step == Step::Invalid)
                return;
        }
        if (m_buffer.size() < m_bodyLength)
            return;
        m_current.body = m_buffer.left(m_bodyLength);
        m_buffer.remove(0, m_bodyLength);
        m_readingBody = false;
        m_awaitingAnswer = true;
        const RecordedRequest request = std::exchange(m_current, {});
        emit requestReady(this, request);
    }
}

HttpConnection::Step HttpConnection::readHead()
{
    // Tolerate empty lines between requests.
    while (m_buffer.startsWith("\r\n"))
        m_buffer.remove(0, 2);
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_buffer.size() > kMaxHeadBytes)
            rejectAndClose(431);
        return Step::Head;
    }
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    m_buffer.remove(0, end + 4);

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

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            rejectAndClose(400);
            return Step::Invalid;
        }
        m_current.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    const QByteArray connection = m_current.header("Connection").toLower();
    m_keepAlive = requestLine[2] == "HTTP/1.0" ? connection.contains("keep-alive")
                                                : !connection.contains("close");

    const QByteArray encoding = m_current.header("Transfer-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity") {
        rejectAndClose(501);
        return Step::Invalid;
    }
    const QByteArray lengthText = m_current.header("Content-Length").trimmed();
    bool ok = true;
    m_bodyLength = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
    if (!ok || m_bodyLength < 0) {
        rejectAndClose(400);
        return Step::Invalid;
    }
    if (m_bodyLength > kMaxBodyBytes) {
        rejectAndClose(413);
        return Step::Invalid;
    }
    if (m_bodyLength > m_buffer.size()
        && m_current.header("Expect").toLower() == "100-continue") {
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    m_readingBody = true;
    return Step::Body;
}

void HttpConnection::rejectAndClose(int status)
{
    m_closing = true;
    m_buffer.clear();
    m_socket->write(HttpResponse::failure(Messages::badRequest(), QJsonValue::Null, status)
                        .serialize(false));
    m_socket->disconnectFromHost();
}

} // namespace backend
