#include "platform/http/PictureDownload.h"

#include "platform/http/NetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace platform::http {

namespace {

// The reply stops reading from its connection while this much waits unread, so a large body
// does not pile up in memory faster than it is read (and stopped at the limit).
constexpr qint64 kReadBufferBytes = 256 * 1024;

} // namespace

PictureDownload* PictureDownload::start(const QUrl& url, int timeoutMs, Done done, QObject* parent)
{
    auto* download = new PictureDownload(url, std::move(done), parent);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "image/*;q=0.8");
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = networkAccess().get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    download->m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, download, &PictureDownload::onMetaDataChanged);
    connect(reply, &QNetworkReply::readyRead, download, &PictureDownload::onReadyRead);
    connect(reply, &QNetworkReply::finished, download, &PictureDownload::onFinished);
    return download;
}

PictureDownload::PictureDownload(const QUrl& url, Done done, QObject* parent)
    : QObject(parent)
    , m_url(url)
    , m_done(std::move(done))
{
}

PictureDownload::~PictureDownload() { release(); }

void PictureDownload::cancel()
{
    m_done = {};
    release();
    deleteLater();
}

void PictureDownload::onMetaDataChanged()
{
    if (!m_reply)
        return;
    // A reply that announces more than the limit fails before any of its body is read.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && withinLimit(length.toLongLong()))
        m_body.reserve(qsizetype(length.toLongLong()));
}

void PictureDownload::onReadyRead()
{
    // An aborted reply (a time-out) is closed and has nothing more to read. One byte past the
    // limit is enough to know the body is too large; it is read straight into the body.
    if (!m_reply || !m_reply->isOpen())
        return;
    const qint64 wanted = qMin(m_reply->bytesAvailable(), kMaxBytes - m_body.size() + 1);
    if (wanted <= 0)
        return;
    const qsizetype at = m_body.size();
    // Grown by doubling, but never past what the limit lets the body reach.
    if (at + wanted > m_body.capacity())
        m_body.reserve(qsizetype(qMin(kMaxBytes + 1, qMax<qint64>(2 * m_body.capacity(), at + wanted))));
    m_body.resize(at + qsizetype(wanted));
    const qint64 got = m_reply->read(m_body.data() + at, wanted);
    m_body.resize(at + qsizetype(qMax<qint64>(0, got)));
    withinLimit(m_body.size());
}

void PictureDownload::onFinished()
{
    if (!m_reply)
        return;
    onReadyRead();
    if (!m_reply)
        return; // stopped at the limit
    QNetworkReply& reply = *m_reply;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return complete(0, NetworkError(int(reply.error()), 0, reply.errorString(), m_url));
    const int code = status.toInt();
    if (code < 200 || code > 299)
        return complete(code, NetworkError(code, code, QStringLiteral("Request failed: HTTP status %1").arg(code), m_url));
    // A success status with an error: the connection closed, timed out or garbled the body
    // before it was whole. What came is no picture.
    if (reply.error() != QNetworkReply::NoError)
        return complete(code, NetworkError(int(reply.error()), code, reply.errorString(), m_url));
    complete(code, std::nullopt);
}

bool PictureDownload::withinLimit(qint64 bytes)
{
    if (bytes <= kMaxBytes)
        return true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_body.clear();
    m_body.squeeze();
    complete(status, NetworkError(kTooLargeError, status,
                               QStringLiteral("picture larger than %1 bytes; stopped reading it").arg(kMaxBytes), m_url));
    return false;
}

void PictureDownload::complete(int httpStatus, const std::optional<NetworkError>& error)
{
    release();
    const Done done = std::exchange(m_done, {});
    const QByteArray body = std::exchange(m_body, {});
    deleteLater();
    if (done)
        done(body, httpStatus, error);
}

void PictureDownload::release()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

} // namespace platform::http
