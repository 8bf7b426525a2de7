/*
 * Holds one HTTP request as plain values: URL, method (GET unless set), body, time-out in seconds
 * and an ordered header list. The setters store what they are given without checking it; header
 * lookup by name is in UrlRequest.cpp.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

namespace platform::http {

// A URL request: URL, method, headers, body and a time-out (the platform's 60 seconds unless
// set).
class UrlRequest {
public:
    UrlRequest() = default;
    explicit UrlRequest(const QUrl& url) : m_url(url) {}
    // Virtual, so a subclass can be destroyed through a UrlRequest pointer.
    virtual ~UrlRequest() = default;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url) { m_url = url; }
    QByteArray httpMethod() const { return m_method; }
    void setHTTPMethod(const QByteArray& method) { m_method = method; }
    QByteArray httpBody() const { return m_body; }
    void setHTTPBody(const QByteArray& body) { m_body = body; }
    double timeoutInterval() const { return m_timeout; }
    void setTimeoutInterval(double seconds) { m_timeout = seconds; }

    QByteArray valueForHTTPHeaderField(const QByteArray& field) const;
    void setValueForHTTPHeaderField(const QByteArray& value, const QByteArray& field);
    // In setting order, with each name spelled as it was first set.
    QList<QPair<QByteArray, QByteArray>> allHTTPHeaderFields() const { return m_headers; }

private:
    QUrl m_url;
    QByteArray m_method = "GET";
    QByteArray m_body;
    // Seconds, held as a double; nothing here keeps it positive.
    double m_timeout = 60.0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
};

} // namespace platform::http
