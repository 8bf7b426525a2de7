#pragma once

#include <QByteArray>
#include <QMetaType>

namespace backend {

// A failure that the server plays for the requests of one route, so that tests can see how the
// client bears it. Without body, malformedBody or streamedBodyBytes the route's real reply is
// sent (with httpStatus when that is not 200); with any of them, the route's handler does not
// run.
struct Fault {
    int httpStatus = 200;
    int delayMs = 0;             // answer after this delay (a timer; the server keeps serving)
    bool malformedBody = false;  // a truncated JSON body
    bool noAnswer = false;       // never answer; the connection stays open
    QByteArray body;             // when non-empty, sent verbatim instead of the real reply
    int times = 0;               // 0: every matching request; N: only the next N of them
    bool cutMidBody = false;     // headers and half the body, then the connection closes
    bool stallMidBody = false;   // headers and half the body, then nothing more; the connection stays open
    qint64 streamedBodyBytes = 0;      // a JSON body of this many bytes, made as the client reads it
    bool streamedWithoutLength = false;  // that body without Content-Length, ended by the close
};

} // namespace backend

Q_DECLARE_METATYPE(backend::Fault)
