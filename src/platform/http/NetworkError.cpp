/*
 * Formats the logged error text (domain, code, quoted description, the URL when valid) with
 * secrets redacted.
 */
#include "platform/http/NetworkError.h"

#include "platform/foundation/Log.h"

namespace platform::http {

QString NetworkError::toString() const
{
    QString text = QStringLiteral("Error Domain=NetworkError Code=%1 \"%2\"").arg(code).arg(description);
    if (url.isValid())
        text += QStringLiteral(" URL=") + url.toString();
    return redactSecrets(text);
}

} // namespace platform::http
