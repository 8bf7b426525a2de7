#pragma once

#include "platform/http/UrlConnection.h"
#include "platform/http/UrlRequest.h"

#include <functional>
#include <memory>

// A URL request that runs its own connection, gathers the reply bytes and hands them to
// `block` once loading finishes. A failed transfer is only logged. The running connection
// keeps the request alive, so nobody needs to hold it: it lives exactly as long as its transfer.
class httpRequest : public platform::http::UrlRequest,
                    public platform::http::UrlConnectionDelegate,
                    public std::enable_shared_from_this<httpRequest> {
public:
    using Block = std::function<void(const QByteArray& data)>;

    static std::shared_ptr<httpRequest> requestWithURL(const QUrl& url);
    static std::shared_ptr<httpRequest> create();

    QByteArray data() const { return m_data; }
    // The reply's Content-Type; empty until a response arrived.
    QByteArray responseContentType() const { return m_contentType; }
    std::shared_ptr<platform::http::UrlConnection> connection() const { return m_connection; }
    Block block() const { return m_block; }
    // May be set right after startAsynrc: the connection reports on a later turn of the loop.
    void setBlock(Block block) { m_block = std::move(block); }

    void startAsynrc();
    void cancel();

    void connectionDidReceiveResponse(platform::http::UrlConnection& connection, int httpStatus) override;
    void connectionDidReceiveData(platform::http::UrlConnection&, const QByteArray& data) override;
    void connectionDidFinishLoading(platform::http::UrlConnection&) override;
    void connectionDidFailWithError(platform::http::UrlConnection&,
                                    const platform::http::NetworkError& error) override;

private:
    httpRequest() = default;

    QByteArray m_data;
    QByteArray m_contentType;
    std::shared_ptr<platform::http::UrlConnection> m_connection;
    Block m_block;
};
