#pragma once

#include "RecordedRequest.h"

#include <QList>

#include <deque>

namespace backend {

// The most recent requests the server received, for tests to inspect. It is bounded: past the
// number of requests or of body bytes it may hold, the oldest requests go first.
class RequestRecord
{
public:
    RequestRecord(qsizetype maxRequests, qsizetype maxBodyBytes);

    void append(const RecordedRequest& request);
    void clear();
    QList<RecordedRequest> all() const;
    qsizetype bodyBytes() const { return m_bodyBytes; }

private:
    qsizetype m_maxRequests;
    qsizetype m_maxBodyBytes;
    qsizetype m_bodyBytes = 0;
    std::deque<RecordedRequest> m_requests;
};

} // namespace backend
