/*
 * Converts between JSON bytes and QVariant trees, and reads values out of those trees with lenient
 * conversions that never fail. parse and serialize go through QJsonDocument. integerValue and
 * textValue choose a rule by the variant's stored type, so a number, a text and a boolean are each
 * read their own way, and any other type gives 0 or a null text. The object and array helpers test
 * for the exact container type and otherwise give an empty container.
 */
#include "platform/foundation/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace platform::json {

QVariant parse(const QByteArray& bytes)
{
    // Decoding first turns away bytes that are not valid UTF-8 before any parsing is tried; the
    // decoded text is then encoded back for the parser.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    // Only an object or an array at the top becomes a result; anything else falls through to an
    // invalid QVariant.
    if (doc.isObject())
        return doc.object().toVariantMap();
    if (doc.isArray())
        return doc.array().toVariantList();
    return {};
}

QByteArray serialize(const QVariant& value)
{
    return QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact);
}

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Truncates toward zero; values past the 64-bit range saturate, and NaN is 0.
qint64 saturated(double d)
{
    if (std::isnan(d))
        return 0;
    // 2^63 is exactly representable; every double below it converts without overflow.
    if (d >= 9223372036854775808.0)
        return kMax;
    // -2^63 itself converts exactly, so only values below it saturate; 1e19 gives kMax and -1e19
    // gives kMin.
    if (d < -9223372036854775808.0)
        return kMin;
    return qint64(d);
}

} // namespace

qint64 integerValue(const QVariant& value)
{
    switch (value.typeId()) {
    // Signed integers and booleans convert directly, a boolean as 1 or 0.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qulonglong n = value.toULongLong();
        // Unsigned values above the signed maximum, such as 2^64-1, clamp to kMax.
        return n > qulonglong(kMax) ? kMax : qint64(n);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return saturated(value.toDouble());
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        qsizetype i = 0;
        bool negative = false;
        if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
            negative = s[i] == QLatin1Char('-');
            ++i;
        }
        // Accumulated as a negative number, whose range reaches one further; too many digits
        // saturate.
        qint64 n = 0;
        bool overflow = false;
        // Reading stops at the first character that is not an ASCII digit, so "12abc" reads 12 and
        // a text with no digits reads 0; the unicode test shuts out digits of other scripts that
        // isDigit accepts.
        for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i) {
            const int digit = s[i].unicode() - '0';
            // (kMin + digit) / 10 truncates toward zero, which gives the smallest n for which n*10
            // - digit stays in range. For "9223372036854775808", n reaches -922337203685477580,
            // passes the test for the final 8 and becomes exactly kMin.
            if (overflow || n < (kMin + digit) / 10) {
                overflow = true;
                continue;
            }
            n = n * 10 - digit;
        }
        if (overflow)
            return negative ? kMin : kMax;
        if (negative)
            return n;
        // Negating kMin would overflow, so an unsigned text of 2^63 maps to kMax.
        return n == kMin ? kMax : -n;
    }
    default:
        return 0;
    }
}

QString textValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // The range test comes first: converting a double past the 64-bit range is undefined.
        if (qAbs(d) < 1e15 && d == double(qint64(d)))
            return QString::number(qint64(d));
        // The shortest text that reads back as the same double, so 0.1 gives "0.1".
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return {};
    }
}

QVariantMap objectValue(const QVariant& value)
{
    return isObject(value) ? value.toMap() : QVariantMap();
}

// Only a QVariantMap counts; any other map type held in a variant is not an object here.
bool isObject(const QVariant& value) { return value.typeId() == QMetaType::QVariantMap; }

QVariantList arrayValue(const QVariant& value)
{
    return isArray(value) ? value.toList() : QVariantList();
}

bool isArray(const QVariant& value) { return value.typeId() == QMetaType::QVariantList; }

} // namespace platform::json
