#pragma once

#include "platform/http/NetworkError.h"
#include "platform/http/UrlConnection.h"
#include "platform/http/UrlRequest.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace platform::http {

class SessionClient;

// One request of a session client. While it runs, its connection keeps it alive and it keeps
// its client alive, so callers need hold neither. It ends in exactly one callback, on the main
// thread: success for a status in 200-299, failure for anything else; none after cancel().
class SessionTask : public UrlConnectionDelegate, public std::enable_shared_from_this<SessionTask> {
public:
    // Bytes received so far and the expected total (-1 when not known).
    using Progress = std::function<void(qint64 completed, qint64 total)>;
    using Success = std::function<void(SessionTask& task, const QByteArray& body)>;
    using Failure = std::function<void(SessionTask& task, const NetworkError& error)>;

    SessionTask(std::shared_ptr<SessionClient> client, UrlRequest request, Progress progress,
                Success success, Failure failure);

    void resume();
    void cancel();

    const UrlRequest& originalRequest() const { return m_request; }
    // The response's HTTP status; 0 until one arrived.
    int statusCode() const { return m_status; }
    bool isRunning() const;

    void connectionDidReceiveResponse(UrlConnection&, int httpStatus) override;
    void connectionDidReceiveData(UrlConnection&, const QByteArray& data) override;
    void connectionDidFinishLoading(UrlConnection&) override;
    void connectionDidFailWithError(UrlConnection&, const NetworkError& error) override;

private:
    void fail(const NetworkError& error);
    void finish();

    std::shared_ptr<SessionClient> m_client;
    UrlRequest m_request;
    Progress m_progress;
    Success m_success;
    Failure m_failure;
    std::weak_ptr<UrlConnection> m_connection;
    QByteArray m_body;
    QByteArray m_contentType;
    int m_status = 0;
    bool m_done = false;
};

} // namespace platform::http
