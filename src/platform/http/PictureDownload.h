#pragma once

#include "platform/http/NetworkError.h"
#include "platform/http/UrlConnection.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkReply;

namespace platform::http {

// One picture's transfer through the main thread's network access. The body is read as it
// arrives, up to kMaxBytes: a reply that announces more fails before its body is read, one that
// runs on past the limit fails at the first byte beyond it. Either fails as a transfer cut short
// does. The object deletes itself once done or cancelled (or goes with its parent).
class PictureDownload : public QObject {
    Q_OBJECT
public:
    // Pictures of the feed and the catalogue are a few hundred kilobytes; this bounds what a
    // broken or hostile server can make the app hold, as the REST client's reply limit does.
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    // NetworkError::code of a picture stopped at kMaxBytes (the REST client's code for the same).
    static constexpr int kTooLargeError = UrlConnection::kReplyTooLargeError;

    // The whole body of a reply with a status in 200-299, or the error: no response, a status
    // outside 200-299, a transfer cut short or a body past the limit. Called once, on the main
    // thread, unless cancelled first.
    using Done = std::function<void(const QByteArray& body, int httpStatus, const std::optional<NetworkError>& error)>;

    static PictureDownload* start(const QUrl& url, int timeoutMs, Done done, QObject* parent);
    ~PictureDownload() override;
    // Stops the transfer; `done` is not called.
    void cancel();

private:
    PictureDownload(const QUrl& url, Done done, QObject* parent);
    void onMetaDataChanged();
    void onReadyRead();
    void onFinished();
    bool withinLimit(qint64 bytes);
    void complete(int httpStatus, const std::optional<NetworkError>& error);
    void release();

    QUrl m_url;
    Done m_done;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
};

} // namespace platform::http
