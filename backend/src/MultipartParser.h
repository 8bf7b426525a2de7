#pragma once

#include <QByteArray>
#include <QList>

namespace backend {

// One part of a multipart/form-data body.
struct MultipartPart {
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType;
    QByteArray data;
};

// Splits a multipart/form-data body by the boundary named in its Content-Type header.
// A body that does not follow the format gives no parts.
class MultipartParser
{
public:
    static QByteArray boundaryOf(const QByteArray& contentType);
    static QList<MultipartPart> parse(const QByteArray& body, const QByteArray& boundary);
};

} // namespace backend
