#pragma once

#include <QByteArray>
#include <QList>

namespace backend {

// Where the head of a request ends in what has arrived: at the first empty line, whether the
// lines end with CRLF or a bare LF.
struct HttpHead {
    qsizetype length = -1;    // bytes of the head without its terminating empty line; -1: not yet
    qsizetype consumed = -1;  // bytes up to and including the empty line

    static HttpHead find(const QByteArray& buffer);
    // Lines of the head, each without its line ending.
    static QList<QByteArray> lines(const QByteArray& head);
};

} // namespace backend
