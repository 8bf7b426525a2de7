#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace backend {

// An HTTP reply before it is written to the socket.
struct HttpResponse {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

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

    // Status line, headers and body as sent on the wire.
    QByteArray serialize(bool keepAlive) const;
    // Status line and headers only, announcing contentLength bytes of body (none when negative).
    QByteArray serializeHead(bool keepAlive, qint64 contentLength) const;
    static QByteArray reasonPhrase(int status);
};

} // namespace backend
