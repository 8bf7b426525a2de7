/*
 * Hex-encodes the bytes, then puts a space before every eighth hex digit after the first and wraps
 * the result in angle brackets.
 */
#include "platform/ui/DataDescription.h"

namespace ui {

QString dataDescription(const QByteArray& data)
{
    QString text = QStringLiteral("<");
    const QByteArray hex = data.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += QString::fromLatin1(hex.mid(i, 8));
    }
    return text + QLatin1Char('>');
}

} // namespace ui
