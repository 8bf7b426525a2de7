#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace platform::json {

// Parses JSON into QVariant containers (maps, lists, texts, numbers, booleans, null).
// Invalid (not valid UTF-8, not JSON, empty) gives an invalid QVariant.
QVariant parse(const QByteArray& bytes);

QByteArray serialize(const QVariant& value);

// The integer value of a number, or of a text read as a leading decimal integer (leading white
// space and a sign allowed; "12abc" is 12, "abc" is 0). Anything else is 0. Values past the
// 64-bit range saturate at its ends; a fraction is truncated toward zero.
qint64 integerValue(const QVariant& value);

// The text form of a value: a text as it is, a number as its decimal text, a boolean as 1 or 0.
// Null, missing values and containers give a null QString.
QString textValue(const QVariant& value);

// A dictionary value, or an empty one when the value is not a dictionary.
QVariantMap objectValue(const QVariant& value);
bool isObject(const QVariant& value);
QVariantList arrayValue(const QVariant& value);
bool isArray(const QVariant& value);

} // namespace platform::json
