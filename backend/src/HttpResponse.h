#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace backend {

struct LaterAnswer;

// An HTTP reply before it is written to the socket.
struct HttpResponse {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Set when the answer needs slow work first; the fields above are then unused.
    std::shared_ptr<const LaterAnswer> later;

    // The back end's JSON envelope {"status", "msg", "data"}.
    static HttpResponse envelope(const QJsonValue& status, const QString& msg,
                                 const QJsonValue& data = QJsonValue::Null, int httpStatus = 200);
    static HttpResponse success(const QJsonValue& data = QJsonValue::Null,
                                const QString& msg = QStringLiteral("成功"));
    static HttpResponse failure(const QString& msg, const QJsonValue& data = QJsonValue::Null,
                                int httpStatus = 200);
    static HttpResponse html(const QString& page, int httpStatus = 200);
    static HttpResponse bytes(const QByteArray& body, const QByteArray& contentType);
    static HttpResponse notFound();
    // An answer given after `work` has run on a worker thread (so that no request waits for
    // it): `then`, back on the event loop, makes the answer from what the work returned. The
    // work must not touch the store; `then` is not called if the client has gone meanwhile.
    static HttpResponse afterWork(std::function<QVariant()> work, std::function<HttpResponse(const QVariant&)> then);

    // Status line, headers and body as sent on the wire.
    QByteArray serialize(bool keepAlive) const;
    // Status line and headers only, announcing contentLength bytes of body (none when negative).
    QByteArray serializeHead(bool keepAlive, qint64 contentLength) const;
    static QByteArray reasonPhrase(int status);
};

struct LaterAnswer {
    std::function<QVariant()> work;
    std::function<HttpResponse(const QVariant&)> then;
};

} // namespace backend
