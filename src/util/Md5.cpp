#include "util/Md5.h"

#include <QCryptographicHash>

QString md5(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // The platform hashes the zero-terminated UTF-8 string: nothing from the first zero byte on.
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        bytes.truncate(zero);
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex()); // two lower-case digits per byte, no separators
}
