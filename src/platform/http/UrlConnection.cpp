#include "platform/http/UrlConnection.h"

#include "platform/foundation/RunLoop.h"
#include "platform/http/NetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <set>

namespace platform::http {

namespace {

// The run loop keeps running connections, as the platform's loop keeps its sources.
std::set<std::shared_ptr<UrlConnection>>& running()
{
    static std::set<std::shared_ptr<UrlConnection>> set;
    return set;
}

// Errors of the transfer itself, as opposed to those that only restate an HTTP status: the
// connection closed, timed out or was garbled before the whole body arrived. No error restates
// a success status: one that comes with it broke the body (a compressed body that does not
// inflate, say).
bool transferBroke(QNetworkReply::NetworkError error, int status)
{
    if (error == QNetworkReply::NoError)
        return false;
    return error <= QNetworkReply::UnknownNetworkError || error == QNetworkReply::ProtocolFailure
        || (status >= 200 && status <= 299);
}

constexpr qint64 kReadBufferBytes = 256 * 1024;

} // namespace

std::shared_ptr<UrlConnection> UrlConnection::start(const UrlRequest& request,
                                                    std::shared_ptr<UrlConnectionDelegate> delegate)
{
    std::shared_ptr<UrlConnection> connection(new UrlConnection());
    connection->m_delegate = std::move(delegate);
    running().insert(connection);
    connection->begin(request);
    return connection;
}

UrlConnection::~UrlConnection()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

int UrlConnection::runningCount() { return int(running().size()); }

void UrlConnection::begin(const UrlRequest& request)
{
    m_url = request.url();
    QNetworkRequest qrequest(request.url());
    for (const auto& header : request.allHTTPHeaderFields())
        qrequest.setRawHeader(header.first, header.second);
    qrequest.setTransferTimeout(int(request.timeoutInterval() * 1000));
    qrequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);

    const QByteArray method = request.httpMethod().toUpper();
    QNetworkAccessManager& nam = networkAccess();
    if (method == "GET" && request.httpBody().isEmpty())
        m_reply = nam.get(qrequest);
    else
        m_reply = nam.sendCustomRequest(qrequest, method, request.httpBody());

    m_running = true;
    // Reading stops while this much waits unread, so a large reply does not pile up in memory
    // faster than it is read (and stopped at the limit).
    m_reply->setReadBufferSize(kReadBufferBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &UrlConnection::onHeadReceived);
    connect(m_reply, &QNetworkReply::readyRead, this, &UrlConnection::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UrlConnection::onFinished);
}

void UrlConnection::deliver(std::function<void()> event)
{
    // Reports wait while a touch or drag is tracked, as connections scheduled in the default
    // mode do; the connection stays alive until they have run.
    auto self = shared_from_this();
    platform::RunLoop::main().performInDefaultMode([self, event = std::move(event)] {
        if (self->m_delegate)
            event();
    });
}

void UrlConnection::onHeadReceived()
{
    // The head of a redirect may not be the reply's: when the redirect is followed, the
    // target's head comes next; when it is not, the redirect's own is taken once it ends.
    if (!m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status <= 399 && m_reply->hasRawHeader("Location"))
        return;
    onResponse();
}

void UrlConnection::onResponse()
{
    if (!m_reply || !m_running || m_responded)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        return;
    auto keepAlive = shared_from_this();
    m_responded = true;
    m_contentType = m_reply->rawHeader("Content-Type");
    deliver([this, status] { m_delegate->connectionDidReceiveResponse(*this, status); });
    // A reply that announces more than the limit fails as soon as its head is in, before any
    // of its body is sent: waiting for a body that will be refused would hold the transfer.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid())
        withinLimit(length.toLongLong());
}

void UrlConnection::onReadyRead()
{
    if (!m_reply || !m_running)
        return;
    auto keepAlive = shared_from_this();
    onResponse();
    if (!m_reply)
        return;  // announced more than the limit
    // An aborted reply (a time-out) is closed and has nothing more to read. One byte past the
    // limit is enough to know the reply is too large; read(n) sets aside all of n, so it is
    // asked for no more than is there.
    const qint64 wanted = qMin(m_reply->bytesAvailable(), kMaxReplyBytes - m_received + 1);
    const QByteArray bytes = m_reply->isOpen() ? m_reply->read(wanted) : QByteArray();
    m_received += bytes.size();
    if (!withinLimit(m_received))
        return;
    if (!bytes.isEmpty())
        deliver([this, bytes] { m_delegate->connectionDidReceiveData(*this, bytes); });
}

void UrlConnection::onFinished()
{
    if (!m_reply || !m_running)
        return;
    // Reports may end the transfer (and release this connection) before this method returns.
    auto keepAlive = shared_from_this();
    onReadyRead();
    if (!m_reply)
        return;  // stopped at the limit
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();

    // A whole HTTP response, whatever its status, is a finished load. A transfer that got no
    // response, or lost its connection or timed out before the body was complete, has failed:
    // the bytes received so far are not the reply.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !transferBroke(reply->error(), status.toInt())) {
        deliver([this] { m_delegate->connectionDidFinishLoading(*this); });
        deliver([this] { end(); });
        return;
    }
    NetworkError error;
    error.code = int(reply->error());
    error.httpStatus = status.toInt();
    error.description = reply->errorString();
    error.url = m_url;
    fail(error);
}

bool UrlConnection::withinLimit(qint64 bytes)
{
    if (bytes <= kMaxReplyBytes)
        return true;
    NetworkError error;
    error.code = kReplyTooLargeError;
    error.httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    error.description = QStringLiteral("reply larger than %1 bytes; stopped reading it").arg(kMaxReplyBytes);
    error.url = m_url;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    fail(error);
    return false;
}

void UrlConnection::fail(const NetworkError& error)
{
    deliver([this, error] { m_delegate->connectionDidFailWithError(*this, error); });
    deliver([this] { end(); });
}

void UrlConnection::cancel()
{
    if (!m_running)
        return;
    m_delegate.reset();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    end();
}

void UrlConnection::end()
{
    m_running = false;
    m_delegate.reset();
    auto self = shared_from_this();
    running().erase(self);
}

} // namespace platform::http
