#pragma once

#include "platform/http/SessionTask.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace platform::http {

// The HTTP session client: GET or POST of an absolute URL with a dictionary of text
// parameters, encoded by the client (sorted by key, percent-escaped, joined by "&"): after
// the URL's "?" for GET, as a form body for POST. Every request carries Accept-Language and
// User-Agent. Replies come as raw bytes to the success block for a status in 200-299; any
// other status or a failed connection goes to the failure block, both on the main thread.
class SessionClient : public std::enable_shared_from_this<SessionClient> {
public:
    using Progress = SessionTask::Progress;
    using Success = SessionTask::Success;
    using Failure = SessionTask::Failure;

    // A new client; the screens make one per request.
    static std::shared_ptr<SessionClient> manager();

    std::shared_ptr<SessionTask> GET(const QString& url, const QVariantMap& parameters, Progress progress,
                                     Success success, Failure failure);
    std::shared_ptr<SessionTask> POST(const QString& url, const QVariantMap& parameters, Progress progress,
                                      Success success, Failure failure);

    // The request that GET or POST sends.
    UrlRequest requestWithMethod(const QByteArray& method, const QString& url,
                                 const QVariantMap& parameters) const;

    double timeoutInterval() const { return m_timeout; }
    void setTimeoutInterval(double seconds) { m_timeout = seconds; }

    // "a=1&b=%20x": pairs sorted by key, keys and values percent-escaped except for RFC 3986's
    // unreserved characters. Numbers are written as decimal text; a null value gives the key
    // alone.
    static QByteArray queryString(const QVariantMap& parameters);
    // The preferred languages with falling weights: "zh-Hans-CN;q=1, zh-CN;q=0.9, ...".
    static QByteArray acceptLanguage();
    // "Halvern/1.0 (desktop; Qt 6.4.2)".
    static QByteArray userAgent();

private:
    std::shared_ptr<SessionTask> start(const QByteArray& method, const QString& url, const QVariantMap& parameters,
                                       Progress progress, Success success, Failure failure);

    double m_timeout = 60.0;
};

} // namespace platform::http
