/*
 * Finds where a request head ends and splits that head into lines, accepting CRLF or bare LF line
 * endings.
 */
#include "HttpHead.h"

namespace backend {

HttpHead HttpHead::find(const QByteArray& buffer)
{
    for (qsizetype lf = buffer.indexOf('\n'); lf >= 0; lf = buffer.indexOf('\n', lf + 1)) {
        if (buffer.size() > lf + 1 && buffer[lf + 1] == '\n')
            return {lf, lf + 2};
        // For "GET / HTTP/1.1\r\n\r\n", lf 15 gives length 15, whose trailing \r lines() chops,
        // and consumed 18.
        if (buffer.size() > lf + 2 && buffer[lf + 1] == '\r' && buffer[lf + 2] == '\n')
            return {lf, lf + 3};
    }
    return {};
}

QList<QByteArray> HttpHead::lines(const QByteArray& head)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

} // namespace backend
