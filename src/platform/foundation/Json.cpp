#include "platform/foundation/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QStringDecoder>

namespace platform::json {

QVariant parse(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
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

qint64 integerValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return qint64(value.toDouble());
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        qsizetype i = 0;
        bool negative = false;
        if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
            negative = s[i] == QLatin1Char('-');
            ++i;
        }
        qint64 n = 0;
        for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i)
            n = n * 10 + (s[i].unicode() - '0');
        return negative ? -n : n;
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
        if (d == double(qint64(d)) && qAbs(d) < 1e15)
            return QString::number(qint64(d));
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

bool isObject(const QVariant& value) { return value.typeId() == QMetaType::QVariantMap; }

QVariantList arrayValue(const QVariant& value)
{
    return isArray(value) ? value.toList() : QVariantList();
}

bool isArray(const QVariant& value) { return value.typeId() == QMetaType::QVariantList; }

} // namespace platform::json
