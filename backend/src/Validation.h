#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace backend {

// Checks of request values shared by the handlers.
namespace Validation {

inline bool isPhone(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^1\\d{10}$"));
    return pattern.match(text).hasMatch();
}

inline bool isMd5(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-fA-F]{32}$"));
    return pattern.match(text).hasMatch();
}

// A whole non-negative decimal number within [minimum, maximum], else nullopt.
inline std::optional<int> boundedNumber(const QString& text, int minimum, int maximum)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

} // namespace Validation

} // namespace backend
