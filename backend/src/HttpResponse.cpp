/*
 * Builds replies as JSON envelopes, HTML pages, raw bytes or answers deferred until work has run,
 * and writes them as bytes for the socket. serializeHead writes the status line, then Content-Type
 * if set, then Content-Length if it is not negative. It then writes the Connection header chosen
 * by keepAlive, followed by any extra headers in their order.
 */
#include "HttpResponse.h"

#include "Messages.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace backend {

HttpResponse HttpResponse::envelope(const QJsonValue& status, const QString& msg,
                                    const QJsonValue& data, int httpStatus)
{
    const QJsonObject object{{"status", status}, {"msg", msg}, {"data", data}};
    HttpResponse response;
    response.status = httpStatus;
    response.contentType = "application/json; charset=utf-8";
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return response;
}

HttpResponse HttpResponse::success(const QJsonValue& data, const QString& msg)
{
    // Status 1 in the envelope marks success; failures also default to HTTP 200, so the outcome is
    // read from the JSON rather than the status line.
    return envelope(1, msg, data);
}

HttpResponse HttpResponse::failure(const QString& msg, const QJsonValue& data, int httpStatus)
{
    return envelope(0, msg, data, httpStatus);
}

HttpResponse HttpResponse::html(const QString& page, int httpStatus)
{
    HttpResponse response;
    response.status = httpStatus;
    response.contentType = "text/html; charset=utf-8";
    response.body = page.toUtf8();
    return response;
}

HttpResponse HttpResponse::bytes(const QByteArray& body, const QByteArray& contentType)
{
    HttpResponse response;
    // The status stays at the default 200 whatever the content.
    response.contentType = contentType;
    response.body = body;
    return response;
}

HttpResponse HttpResponse::afterWork(std::function<QVariant()> work, std::function<HttpResponse(const QVariant&)> then)
{
    HttpResponse response;
    // The pending work is shared and const, so every copy of this response refers to the same
    // work; its status, type and body stay at their defaults.
    response.later = std::make_shared<const LaterAnswer>(LaterAnswer{std::move(work), std::move(then)});
    return response;
}

HttpResponse HttpResponse::notFound()
{
    return failure(Messages::notFound(), QJsonValue::Null, 404);
}

QByteArray HttpResponse::serialize(bool keepAlive) const
{
    // The announced length is the body's size in bytes, so a 12-byte body gives "Content-Length:
    // 12".
    return serializeHead(keepAlive, body.size()) + body;
}

QByteArray HttpResponse::serializeHead(bool keepAlive, qint64 contentLength) const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Server: halvern-backend\r\n";
    if (!contentType.isEmpty())
        out += "Content-Type: " + contentType + "\r\n";
    // A negative length announces none: respondStreamed passes -1, and the closing of the
    // connection then ends the body.
    if (contentLength >= 0)
        out += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    // Extra headers are not checked against the fixed ones, so a name set here as well as above is
    // sent twice.
    for (const auto& [name, value] : headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    return out;
}

QByteArray HttpResponse::reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // Unlisted codes get a generic phrase: 418 gives "Error" and 206 gives "OK".
    default: return status < 400 ? "OK" : "Error";
    }
}

} // namespace backend
