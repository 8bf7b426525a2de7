/*
 * Keeps requests in a deque alongside a running total of their body sizes. append trims the oldest
 * requests while either limit is exceeded, and clear resets both the list and the total.
 */
#include "RequestRecord.h"

namespace backend {

RequestRecord::RequestRecord(qsizetype maxRequests, qsizetype maxBodyBytes)
    : m_maxRequests(maxRequests)
    , m_maxBodyBytes(maxBodyBytes)
{
}

void RequestRecord::append(const RecordedRequest& request)
{
    // A limit of zero or less turns recording off entirely.
    if (m_maxRequests <= 0)
        return;
    m_requests.push_back(request);
    m_bodyBytes += request.body.size();
    // The size-above-1 test keeps the newest request even when its body alone is over the byte
    // limit. With a 100-byte limit and a 300-byte body, it stays alone and bodyBytes reads 300.
    while (qsizetype(m_requests.size()) > m_maxRequests
           || (m_bodyBytes > m_maxBodyBytes && m_requests.size() > 1)) {
        m_bodyBytes -= m_requests.front().body.size();
        m_requests.pop_front();
    }
}

void RequestRecord::clear()
{
    m_requests.clear();
    m_bodyBytes = 0;
}

QList<RecordedRequest> RequestRecord::all() const
{
    return QList<RecordedRequest>(m_requests.begin(), m_requests.end());
}

} // namespace backend
