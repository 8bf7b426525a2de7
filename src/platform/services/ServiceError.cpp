/*
 * Reads a ServiceError's details from its user info and turns the whole error into one log line.
 * description() recurses into any user-info value that holds another ServiceError.
 */
#include "platform/services/ServiceError.h"

#include <QStringList>

namespace platform::services {

namespace {
bool holdsError(const QVariant& value)
{
    // Compares the exact stored type, so a QVariant that could only be converted to a ServiceError
    // does not count.
    return value.metaType() == QMetaType::fromType<ServiceError>();
}
} // namespace

QString ServiceError::localizedDescription() const
{
    const QString text = userInfo.value(LocalizedDescriptionKey).toString();
    if (!text.isEmpty())
        return text;
    // With domain "net", code 7 and no description, this gives "The operation couldn't be
    // completed. (net error 7.)".
    return QStringLiteral("The operation couldn't be completed. (%1 error %2.)").arg(domain).arg(code);
}

QString ServiceError::localizedFailureReason() const
{
    return userInfo.value(LocalizedFailureReasonKey).toString();
}

std::optional<ServiceError> ServiceError::underlyingError() const
{
    const QVariant value = userInfo.value(UnderlyingErrorKey);
    if (!holdsError(value))
        return std::nullopt;
    return value.value<ServiceError>();
}

QString ServiceError::description() const
{
    QStringList details;
    for (auto it = userInfo.constBegin(); it != userInfo.constEnd(); ++it) {
        // A nested error is written with its own full description, so a chain of underlying errors
        // appears inline.
        const QString value = holdsError(it.value())
            ? it.value().value<ServiceError>().description()
            : it.value().toString();
        details.append(it.key() + QStringLiteral("=") + value);
    }
    // The two-argument arg() fills %3 and %4 in one pass, so a % sequence inside the description
    // is not taken for a placeholder.
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\" UserInfo={%4}")
        .arg(domain)
        .arg(code)
        .arg(localizedDescription(), details.join(QStringLiteral(", ")));
}

QDebug operator<<(QDebug debug, const ServiceError& error)
{
    // The saver restores quoting and spacing afterwards, so noquote and nospace do not carry over
    // to later output on the stream.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << error.description();
    return debug;
}

} // namespace platform::services
