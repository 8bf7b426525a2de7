/*
 * Reads the headers and parameters of a recorded request. The form body is decoded on demand, or
 * once through readForm, which caches the result in m_form. field looks in the form body first and
 * only then in the query string.
 */
#include "RecordedRequest.h"

#include <QUrl>

namespace backend {

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void RecordedRequest::readForm()
{
    if (!m_form)
        m_form = hasFormBody() ? decodeForm(body) : QUrlQuery();
}

bool RecordedRequest::hasFormBody() const
{
    const QByteArray type = header("Content-Type").trimmed().toLower();
    // A missing Content-Type counts as a form. The prefix test also accepts values with a
    // parameter, such as "application/x-www-form-urlencoded; charset=utf-8".
    return type.isEmpty() || type.startsWith("application/x-www-form-urlencoded");
}

std::optional<QString> RecordedRequest::field(const QString& key) const
{
    if (hasFormBody()) {
        const QUrlQuery fields = form();
        if (fields.hasQueryItem(key))
            return fields.queryItemValue(key, QUrl::FullyDecoded);
    }
    if (query.hasQueryItem(key))
        return query.queryItemValue(key, QUrl::FullyDecoded);
    return std::nullopt;
}

QUrlQuery RecordedRequest::decodeForm(const QByteArray& encoded)
{
    // QUrlQuery keeps "+" literally; in a form body it stands for a space.
    QByteArray text = encoded;
    // "a+b" becomes "a%20b" and decodes to "a b", while "%2B" still decodes to a literal "+".
    text.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(text));
}

} // namespace backend
