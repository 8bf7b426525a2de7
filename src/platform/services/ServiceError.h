#pragma once

#include <QDebug>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace platform::services {

// An error reported by a service client or the object store: a domain, a code and a
// dictionary of details under the keys below.
struct ServiceError {
    static inline const QString LocalizedDescriptionKey = QStringLiteral("localizedDescription");
    static inline const QString LocalizedFailureReasonKey = QStringLiteral("localizedFailureReason");
    static inline const QString UnderlyingErrorKey = QStringLiteral("underlyingError"); // a ServiceError

    QString domain;
    int code = 0;
    QVariantMap userInfo;

    // The description in the user info, or a generic sentence naming domain and code.
    QString localizedDescription() const;
    QString localizedFailureReason() const;
    std::optional<ServiceError> underlyingError() const;

    // One line with domain, code, description and user info, for logs.
    QString description() const;
};

QDebug operator<<(QDebug debug, const ServiceError& error);

} // namespace platform::services

Q_DECLARE_METATYPE(platform::services::ServiceError)
