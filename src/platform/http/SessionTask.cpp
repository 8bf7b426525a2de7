/*
 * Runs one request through a connection and turns the connection's reports into one success or
 * failure callback. resume starts the connection with the task as delegate; data collects in the
 * body and the finishing report checks the status. finish marks the task done and drops its blocks
 * and client.
 */
#include "platform/http/SessionTask.h"

#include "platform/foundation/Log.h"

namespace platform::http {

SessionTask::SessionTask(std::shared_ptr<SessionClient> client, UrlRequest request, Progress progress,
                         Success success, Failure failure)
    : m_client(std::move(client))
    , m_request(std::move(request))
    , m_progress(std::move(progress))
    , m_success(std::move(success))
    , m_failure(std::move(failure))
{
}

void SessionTask::resume()
{
    // A done task, or one whose connection is still alive, is not started again, so resuming twice
    // sends one request.
    if (m_done || !m_connection.expired())
        return;
    QString line = QString::fromLatin1(m_request.httpMethod()) + QLatin1Char(' ') + m_request.url().toString();
    if (!m_request.httpBody().isEmpty())
        line += QLatin1Char(' ') + QString::fromUtf8(m_request.httpBody());
    qCInfo(lcNet).noquote() << redactSecrets(line);
    // The connection keeps the task alive as its delegate; the task keeps only a weak pointer
    // back, so neither pins the other.
    m_connection = UrlConnection::start(m_request, shared_from_this());
}

void SessionTask::cancel()
{
    if (m_done)
        return;
    qCInfo(lcNet).noquote() << "cancelled" << redactSecrets(m_request.url().toString());
    // Cancelling the connection drops its delegate, so no later report reaches this task.
    if (auto connection = m_connection.lock())
        connection->cancel();
    finish();
}

bool SessionTask::isRunning() const
{
    auto connection = m_connection.lock();
    return !m_done && connection && connection->isRunning();
}

void SessionTask::connectionDidReceiveResponse(UrlConnection& connection, int httpStatus)
{
    m_status = httpStatus;
    m_contentType = connection.contentType();
}

void SessionTask::connectionDidReceiveData(UrlConnection&, const QByteArray& data)
{
    m_body.append(data);
    // The expected total is always -1 here.
    if (m_progress && !m_done)
        m_progress(m_body.size(), -1);
}

void SessionTask::connectionDidFinishLoading(UrlConnection&)
{
    if (m_done)
        return;
    // A whole response with a status outside 200-299 fails: a 404 gives code and httpStatus 404.
    if (m_status < 200 || m_status > 299) {
        NetworkError error;
        error.code = m_status;
        error.httpStatus = m_status;
        error.description = QStringLiteral("Request failed: HTTP status %1").arg(m_status);
        error.url = m_request.url();
        return fail(error);
    }
    qCInfo(lcNet).noquote() << "reply" << m_status << redactSecrets(m_request.url().toString())
                            << loggedBody(m_body, m_contentType);
    // The task stays alive through its callback even if the connection lets go of it there.
    auto self = shared_from_this();
    // finish releases the client, so it too is held until the callback returns; the block is moved
    // out before finish clears it.
    auto client = m_client;
    Success success = std::move(m_success);
    const QByteArray body = m_body;
    finish();
    if (success)
        success(*this, body);
}

void SessionTask::connectionDidFailWithError(UrlConnection&, const NetworkError& error)
{
    // Reports after cancel or completion are ignored.
    if (!m_done)
        fail(error);
}

void SessionTask::fail(const NetworkError& error)
{
    qCInfo(lcNet).noquote() << "failed" << error.toString();
    auto self = shared_from_this();
    auto client = m_client;
    Failure failure = std::move(m_failure);
    finish();
    if (failure)
        failure(*this, error);
}

void SessionTask::finish()
{
    // Lets go of the client and of whatever the blocks hold.
    m_done = true;
    m_progress = {};
    m_success = {};
    m_failure = {};
    m_client.reset();
}

} // namespace platform::http
