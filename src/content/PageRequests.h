#pragma once

// One page request at a time for a paged list. A refresh starts a new list: the requests sent
// for the old one are outdated, and their replies are to be dropped.
class PageRequests {
public:
    bool inFlight() const { return m_inFlight; }

    // Marks a request as sent; the ticket goes with its reply.
    unsigned begin()
    {
        m_inFlight = true;
        return m_generation;
    }

    // True when the reply with this ticket is for the current list; it then ends the request.
    bool finish(unsigned ticket)
    {
        if (ticket != m_generation)
            return false;
        m_inFlight = false;
        return true;
    }

    // A new list: nothing on its way counts any more.
    void restart()
    {
        ++m_generation;
        m_inFlight = false;
    }

private:
    bool m_inFlight = false;
    unsigned m_generation = 0;
};
