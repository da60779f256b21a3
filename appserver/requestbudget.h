#pragma once

#include <QtGlobal>

// The memory all sessions' partly received requests may take together, so that many
// clients each sending part of a large request cannot take the machine's memory. A
// session reads a client's bytes only as far as the budget has room for them: while it
// has none, the bytes wait in the network's buffers (and the frame's time limit runs
// on). A request's first bytes are not counted, so the small requests of everyday work
// never wait on a large one.
namespace requestbudget
{

// Set at start; 0 (the default) leaves requests unbudgeted.
void setTotal(qint64 bytes);

// One session's part of the budget, given back as its requests complete.
class Share
{
public:
    Share() = default;
    ~Share() { fit(0); }
    Share(const Share &) = delete;
    Share &operator=(const Share &) = delete;

    // How many of `wanted` more bytes may be read on top of the `held` ones now;
    // what they need is taken from the budget.
    qint64 grant(qint64 held, qint64 wanted);
    // The session holds `held` bytes now: what it took beyond them goes back.
    void fit(qint64 held);

private:
    qint64 m_taken = 0;
};

} // namespace requestbudget
