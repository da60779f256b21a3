#pragma once

#include <QString>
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
// took goes back to the budget when the scope ends. `maxResultBytes` bounds each row
// the request's statements read in (none outside a request).
class Scope
{
public:
    explicit Scope(qint64 maxResultBytes);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

} // namespace resultbudget

// A row on its way in from the database, counted as its bytes arrive: against the
// request's limit of a result and, beyond its first MiB, against the server's budget,
// until the row has been passed on. A row too large for either is refused before it is
// held whole: add() then answers why.
class IncomingRow
{
public:
    IncomingRow() = default;
    ~IncomingRow() { end(); }
    IncomingRow(const IncomingRow &) = delete;
    IncomingRow &operator=(const IncomingRow &) = delete;
    QString add(qint64 bytes); // empty while the row may grow
    void end();                // the row is whole and passed on

private:
    qint64 m_bytes = 0;
    qint64 m_taken = 0; // from the budget
};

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
