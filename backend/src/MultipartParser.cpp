/*
 * Reads the boundary from a Content-Type value and splits a multipart/form-data body at each CRLF
 * "--" boundary delimiter. Each part's name, filename and content type are taken from its headers.
 * The parse is all-or-nothing: a truncated part or a missing closing delimiter gives an empty
 * list.
 */
#include "MultipartParser.h"

#include <QRegularExpression>

namespace backend {

namespace {
QByteArray parameter(const QByteArray& header, const char* name)
{
    // Matches the parameter at the start or after a semicolon, quoted or bare, ignoring case;
    // because of that anchor, "filename=" never matches a search for "name".
    const QRegularExpression pattern(QStringLiteral("(?:^|;)\\s*%1=(?:\"([^\"]*)\"|([^;\\s]*))")
                                         .arg(QLatin1String(name)),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(header));
    if (!match.hasMatch())
        return {};
    // An empty quoted value falls back to the bare group, which is empty too, so both give an
    // empty result.
    return (match.capturedLength(1) > 0 ? match.captured(1) : match.captured(2)).toUtf8();
}
} // namespace

QByteArray MultipartParser::boundaryOf(const QByteArray& contentType)
{
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return {};
    return parameter(contentType, "boundary");
}

QList<MultipartPart> MultipartParser::parse(const QByteArray& body, const QByteArray& boundary)
{
    if (boundary.isEmpty())
        return {};
    // Every delimiter, the first included, is CRLF "--" boundary; the CRLF that a body may lack
    // before its first delimiter is put in front.
    const QByteArray text = "\r\n" + body;
    const QByteArray delimiter = "\r\n--" + boundary;
    QList<MultipartPart> parts;
    qsizetype position = text.indexOf(delimiter);
    bool closed = false;
    while (position >= 0) {
        const qsizetype start = position + delimiter.size();
        // Two dashes right after a delimiter close the body, and anything after them is ignored.
        if (text.mid(start, 2) == "--") {
            closed = true;
            break;
        }
        const qsizetype headStart = text.indexOf("\r\n", start);
        const qsizetype headEnd = headStart < 0 ? -1 : text.indexOf("\r\n\r\n", headStart);
        const qsizetype next = headEnd < 0 ? -1 : text.indexOf(delimiter, headEnd + 4);
        if (headStart < 0 || headEnd < 0 || next < 0)
            return {};
        MultipartPart part;
        // Lines are split on LF only; trimmed() below removes the CR left at each line's end.
        const QList<QByteArray> headers = text.mid(headStart + 2, headEnd - headStart - 2).split('\n');
        for (const QByteArray& line : headers) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray key = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (key == "content-disposition") {
                part.name = parameter(value, "name");
                part.fileName = parameter(value, "filename");
            } else if (key == "content-type") {
                part.contentType = value;
            }
        }
        // The data stops before the CRLF that belongs to the next delimiter, so a file's own bytes
        // are kept exactly.
        part.data = text.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        position = next;
    }
    return closed ? parts : QList<MultipartPart>{};
}

} // namespace backend
