/*
 * Runs a request through its own connection. The request holds the connection and the connection
 * holds the request, and the connection is dropped on finish, failure or cancel to break that
 * pair. Reply bytes accumulate in m_data until loading finishes and the block receives them.
 */
#include "net/httpRequest.h"

#include "platform/foundation/Log.h"

std::shared_ptr<httpRequest> httpRequest::requestWithURL(const QUrl& url)
{
    // The constructor is private, so every request is owned by a shared pointer, which
    // shared_from_this in startAsynrc requires.
    auto request = create();
    request->setUrl(url);
    return request;
}

std::shared_ptr<httpRequest> httpRequest::create()
{
    return std::shared_ptr<httpRequest>(new httpRequest());
}

void httpRequest::startAsynrc()
{
    // Cleared so that a restarted request does not append to the bytes of an earlier transfer.
    m_data = QByteArray();
    m_connection = platform::http::UrlConnection::start(*this, shared_from_this());
}

void httpRequest::cancel()
{
    if (m_connection)
        m_connection->cancel();
    // Dropping the connection breaks the cycle between the request and its transfer.
    m_connection.reset();
}

void httpRequest::connectionDidReceiveResponse(platform::http::UrlConnection& connection, int)
{
    m_contentType = connection.contentType();
}

void httpRequest::connectionDidReceiveData(platform::http::UrlConnection&, const QByteArray& data)
{
    m_data.append(data);
}

void httpRequest::connectionDidFinishLoading(platform::http::UrlConnection&)
{
    // The block is copied before the connection, and with it the cycle, is dropped.
    Block block = m_block;
    m_connection.reset();
    if (block)
        block(m_data);
}

void httpRequest::connectionDidFailWithError(platform::http::UrlConnection&,
                                             const platform::http::NetworkError& error)
{
    // The block is not called here, so a failed transfer reaches no callback.
    m_connection.reset();
    qCInfo(lcNet).noquote() << QStringLiteral("出错信息 = %1").arg(error.toString());
}
