#pragma once

#include <QString>
#include <QUrl>

namespace platform::http {

// Why a transfer failed: a connection problem (refused, time-out, TLS) or, for clients that
// look at it, an HTTP status outside 200-299.
struct NetworkError {
    int code = 0;             // QNetworkReply::NetworkError, or the HTTP status
    int httpStatus = 0;       // 0 when no response came
    QString description;
    QUrl url;

    QString localizedDescription() const { return description; }
    // The text logged for the error; any secret in the URL is redacted.
    QString toString() const;
};

} // namespace platform::http
