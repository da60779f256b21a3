#pragma once

#include <QString>
#include <QtContainerFwd>
#include <mutex>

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

// The largest row the whole budget could hold while it is on its way, counted as
// `heldPerByte` bytes for each of its own; -1 when results are unbudgeted.
qint64 largestRow(qint64 heldPerByte);

// Why a row or a block was refused for want of room in the budget.
QString noRoomMessage();

// A database library's own large blocks (a value read or built whole, such as a long
// text or a group_concat, and the sort lists of a result) are held for a result as
// much as the rows made of them: each block of at least `LargeBlock` bytes counts in
// the budget while it is held. Inside a request a block the budget has no room for is
// refused (takeBlock answers false, and refusedBlock() says so once); outside one, what
// the library already holds is only counted.
constexpr qint64 LargeBlock = 1024 * 1024;
bool takeBlock(qint64 bytes);
// Counts blocks held already (given back, when below 0), never refused.
void countBlock(qint64 bytes);
// Whether the current request's last refusal was a block's; asking clears it.
bool refusedBlock();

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

// A row on its way in from the database, counted as its bytes arrive: as the text they
// become (two bytes each) against the request's limit of a result, and, beyond its first
// MiB, as the memory the server holds for it until it has been passed on against the
// server's budget. A row too large for either is refused before it is held whole: add()
// then answers why.
class IncomingRow
{
public:
    // What the server holds for each byte of a row at once, at most: the database
    // library's buffer (up to twice the row, as it doubles), its result or the row's text
    // (two bytes a character), and the row encoded for the client with the encoder's own
    // copy of the text.
    static constexpr qint64 HeldPerByte = 6;

    // `heldPerByte`: less where the library's own copy is counted as its blocks are.
    explicit IncomingRow(qint64 heldPerByte = HeldPerByte)
        : m_heldPerByte(heldPerByte), m_turn(growing(), std::defer_lock)
    {
    }
    ~IncomingRow() { end(); }
    IncomingRow(const IncomingRow &) = delete;
    IncomingRow &operator=(const IncomingRow &) = delete;
    QString add(qint64 bytes); // empty while the row may grow
    qint64 bytes() const { return m_bytes; }
    void whole(); // the row has all its bytes: the next row may grow
    void end();   // the row is whole and passed on

private:
    static std::timed_mutex &growing();

    qint64 m_heldPerByte;
    std::unique_lock<std::timed_mutex> m_turn; // this row's turn to grow
    qint64 m_bytes = 0;
    qint64 m_taken = 0; // from the budget
};

// What a database connection keeps of the largest row it read, counted in the server's
// budget until the connection goes: the library's buffer keeps the size it grew to.
class KeptBuffer
{
public:
    KeptBuffer() = default;
    ~KeptBuffer();
    KeptBuffer(const KeptBuffer &) = delete;
    KeptBuffer &operator=(const KeptBuffer &) = delete;
    void fit(qint64 rowBytes); // a row of this size passed through
    bool counted() const { return m_taken > 0; }

private:
    qint64 m_taken = 0;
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
