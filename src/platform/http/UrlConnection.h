#pragma once

#include "platform/http/NetworkError.h"
#include "platform/http/UrlRequest.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QNetworkReply;

namespace platform::http {

class UrlConnection;

// What a connection reports, on the main thread, in the run loop's default mode.
class UrlConnectionDelegate {
public:
    virtual ~UrlConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(UrlConnection&, int /*httpStatus*/) {}
    virtual void connectionDidReceiveData(UrlConnection&, const QByteArray& data) = 0;
    virtual void connectionDidFinishLoading(UrlConnection&) = 0;
    virtual void connectionDidFailWithError(UrlConnection&, const NetworkError& error) = 0;
};

// One transfer. While it runs it keeps itself and its delegate alive (the delegate lives
// exactly as long as the transfer); it lets both go when it finishes, fails or is cancelled.
// A reply larger than kMaxReplyBytes is not read on: the transfer fails as one cut short does.
class UrlConnection : public QObject, public std::enable_shared_from_this<UrlConnection> {
    Q_OBJECT
public:
    // Replies are small JSON documents (pictures load through their own loader); this bounds
    // the memory one reply takes and the work of parsing it on the main thread.
    static constexpr qint64 kMaxReplyBytes = 8 * 1024 * 1024;
    // NetworkError::code of a reply stopped at kMaxReplyBytes.
    static constexpr int kReplyTooLargeError = -1002;

    static std::shared_ptr<UrlConnection> start(const UrlRequest& request,
                                                std::shared_ptr<UrlConnectionDelegate> delegate);
    ~UrlConnection() override;

    // Stops the transfer; the delegate hears nothing more.
    void cancel();
    bool isRunning() const { return m_running; }
    QUrl url() const { return m_url; }
    // The response's Content-Type header; empty until a response arrived.
    QByteArray contentType() const { return m_contentType; }

    // Transfers still running (tests wait for zero).
    static int runningCount();

private:
    UrlConnection() = default;
    void begin(const UrlRequest& request);
    void deliver(std::function<void()> event);
    void onHeadReceived();
    void onResponse();
    void onReadyRead();
    void onFinished();
    bool withinLimit(qint64 bytes);
    void fail(const NetworkError& error);
    void end();

    std::shared_ptr<UrlConnectionDelegate> m_delegate;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    QByteArray m_contentType;
    qint64 m_received = 0;
    bool m_running = false;
    bool m_responded = false;
};

} // namespace platform::http
