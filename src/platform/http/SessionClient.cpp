/*
 * Builds and starts the client's requests. GET and POST go through start, which makes a task
 * sharing this client and resumes it; requestWithMethod encodes the parameters into the URL or a
 * form body and adds the language and agent headers from the static helpers.
 */
#include "platform/http/SessionClient.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"

#include <QLocale>
#include <QUrl>

namespace platform::http {

namespace {

// Caps the languages sent, so the lowest weight is 0.5.
constexpr int kMaxLanguages = 6;

} // namespace

std::shared_ptr<SessionClient> SessionClient::manager() { return std::make_shared<SessionClient>(); }

std::shared_ptr<SessionTask> SessionClient::GET(const QString& url, const QVariantMap& parameters, Progress progress,
                                                Success success, Failure failure)
{
    return start("GET", url, parameters, std::move(progress), std::move(success), std::move(failure));
}

std::shared_ptr<SessionTask> SessionClient::POST(const QString& url, const QVariantMap& parameters, Progress progress,
                                                 Success success, Failure failure)
{
    return start("POST", url, parameters, std::move(progress), std::move(success), std::move(failure));
}

std::shared_ptr<SessionTask> SessionClient::start(const QByteArray& method, const QString& url,
                                                  const QVariantMap& parameters, Progress progress,
                                                  Success success, Failure failure)
{
    // shared_from_this needs the client owned by a shared_ptr, as manager() gives.
    auto task = std::make_shared<SessionTask>(shared_from_this(), requestWithMethod(method, url, parameters),
                                              std::move(progress), std::move(success), std::move(failure));
    task->resume();
    return task;
}

UrlRequest SessionClient::requestWithMethod(const QByteArray& method, const QString& url,
                                            const QVariantMap& parameters) const
{
    // The query is already escaped, so it is joined to the encoded URL and read back with
    // fromEncoded, not escaped again.
    QByteArray target = QUrl(url).toEncoded();
    const QByteArray query = queryString(parameters);
    UrlRequest request;
    request.setHTTPMethod(method);
    request.setTimeoutInterval(m_timeout);
    request.setValueForHTTPHeaderField(acceptLanguage(), "Accept-Language");
    request.setValueForHTTPHeaderField(userAgent(), "User-Agent");
    if (method == "GET" || method == "HEAD" || method == "DELETE") {
        if (!query.isEmpty())
            target += (QUrl(url).hasQuery() ? "&" : "?") + query;
    } else {
        request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
        request.setHTTPBody(query);
    }
    request.setUrl(QUrl::fromEncoded(target));
    return request;
}

QByteArray SessionClient::queryString(const QVariantMap& parameters)
{
    // QVariantMap keeps its keys sorted, which is the order the pairs go in.
    QList<QByteArray> pairs;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        // Keys and values are escaped separately, so an "=" or "&" inside either cannot split a
        // pair.
        const QByteArray key = QUrl::toPercentEncoding(it.key());
        const QString value = json::textValue(it.value());
        // A null text gives the bare key; an empty but non-null one still gives "key=".
        if (value.isNull())
            pairs.append(key);
        else
            pairs.append(key + '=' + QUrl::toPercentEncoding(value));
    }
    return pairs.join('&');
}

QByteArray SessionClient::acceptLanguage()
{
    QStringList languages;
    // The "C" locale and repeats are skipped, so each language gets one weight.
    for (const QString& language : QLocale().uiLanguages()) {
        if (language != QLatin1String("C") && !languages.contains(language))
            languages.append(language);
    }
    // With nothing left, "en;q=1" is sent alone.
    if (languages.isEmpty())
        languages.append(QStringLiteral("en"));
    QStringList weighted;
    // Weights fall by 0.1 a place and print with one significant digit: the third gets 1.0 - 0.2,
    // written "0.8".
    for (int i = 0; i < languages.size() && i < kMaxLanguages; ++i)
        weighted.append(QStringLiteral("%1;q=%2").arg(languages[i]).arg(1.0 - 0.1 * i, 0, 'g', 1));
    return weighted.join(QStringLiteral(", ")).toUtf8();
}

QByteArray SessionClient::userAgent()
{
    // qVersion gives the Qt library running, not the one built against.
    return QStringLiteral("Halvern/%1 (desktop; Qt %2)")
        .arg(Bundle::main().shortVersion(), QString::fromLatin1(qVersion()))
        .toUtf8();
}

} // namespace platform::http
