#pragma once

#include <QtGlobal>

namespace backend {

// The bytes that request bodies may hold at once across all connections. A connection claims a
// body's announced length before it reads the body and gives the claim back once the request
// is answered or the connection closes; a claim past the budget is refused. Only the account is
// kept here: memory is taken as the bytes arrive.
class BodyBudget
{
public:
    explicit BodyBudget(qsizetype bytes) : m_bytes(bytes) {}

    bool claim(qsizetype bytes)
    {
        if (bytes > m_bytes - m_claimed)
            return false;
        m_claimed += bytes;
        return true;
    }
    void release(qsizetype bytes) { m_claimed -= bytes; }
    qsizetype claimed() const { return m_claimed; }

private:
    qsizetype m_bytes;
    qsizetype m_claimed = 0;
};

} // namespace backend
