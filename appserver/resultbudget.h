#pragma once

#include <QtContainerFwd>

// The memory the server's results in flight may take together, so that a few
// large results at once cannot take the machine's memory: a result held whole
// grows only while the budget has room for it, and what it took is given back
// once its answer is on its way to the client. A result's first MiB is not
// counted, so the small answers of everyday work never wait on a large one. (A
// client's query travels in pieces far smaller than that.)
namespace resultbudget
{

// Set at start; 0 (the default) leaves results unbudgeted.
void setTotal(qint64 bytes);

// Held by a session around one request and its answer: what the request's results
// took goes back to the budget when the scope ends.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

} // namespace resultbudget

// Counts a result's size as its rows come: against the request's own limit and
// against the server's budget. Throws RemoteError, with a text for the operator,
// when either would be passed.
class ResultMeter
{
public:
    // `heldWhole`: the rows are kept until the answer goes, so the budget counts
    // them; a result sent in pieces is counted against its limit only.
    explicit ResultMeter(qint64 maxBytes, bool heldWhole = true)
        : m_maxBytes(maxBytes), m_heldWhole(heldWhole)
    {
    }
    void add(const QVariantList &row);

private:
    void addCell(const QVariant &value);

    qint64 m_maxBytes;
    bool m_heldWhole;
    qint64 m_bytes = 0;
    qint64 m_taken = 0; // from the budget
};
