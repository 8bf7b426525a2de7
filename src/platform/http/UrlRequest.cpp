/*
 * Looks up and sets request headers by name, ignoring case, in a list that keeps the order in
 * which fields were first set.
 */
#include "platform/http/UrlRequest.h"

namespace platform::http {

// Returns the first match; a field never set gives a null QByteArray.
QByteArray UrlRequest::valueForHTTPHeaderField(const QByteArray& field) const
{
    for (const auto& h : m_headers) {
        if (h.first.compare(field, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

void UrlRequest::setValueForHTTPHeaderField(const QByteArray& value, const QByteArray& field)
{
    // A match keeps its first spelling of the name and takes only the new value; a new field is
    // appended, so setting through here never duplicates a name.
    for (auto& h : m_headers) {
        if (h.first.compare(field, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    m_headers.append({field, value});
}

} // namespace platform::http
