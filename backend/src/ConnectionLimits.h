#pragma once

#include <QtGlobal>

namespace backend {

// How much one connection may send and how long it may take; the server's defaults hold for
// the program, tests shorten the times.
struct ConnectionLimits {
    qsizetype maxHeadBytes = 64 * 1024;
    // A form body (the account, profile and feedback forms) is decoded in one piece on the
    // event loop, so it stays small: the longest real one, a feedback text of 2000 characters,
    // is at most some 18 KB.
    qsizetype maxFormBytes = 64 * 1024;
    // Any other body. The largest real one is the avatar upload: a PNG of the picked square,
    // some 7 MB for a photo at the largest size the app reads.
    qsizetype maxBodyBytes = 32 * 1024 * 1024;
    // Answers written but not yet taken by the client. Past it no further request of that
    // client is read until it takes some: a client that sends requests without reading the
    // answers holds this much, not an answer per request.
    qint64 maxPendingOutputBytes = 1024 * 1024;
    int requestTimeoutMs = 30000;  // from the first byte of a request until its body is whole
    int idleTimeoutMs = 30000;     // a kept-alive connection with no request on the way
    int lingerMs = 2000;           // reading (and dropping) what a rejected client still sends
};

} // namespace backend
