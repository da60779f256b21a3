#pragma once

#include "companyshares.h"

#include <QString>

// The memory all sessions' partly received requests may take together, so that many
// clients each sending part of a large request cannot take the machine's memory. A
// session reads a client's bytes only as far as the budget has room for them: while it
// has none, the bytes wait in the network's buffers (and the frame's time limit runs
// on). A request's first bytes are not counted, so the small requests of everyday work
// never wait on a large one. The budget is shared out among the companies, the clients
// not logged in yet as one more: one company's large requests never hold up another's.
namespace requestbudget
{

// Set at start; a total of 0 (the default) leaves requests unbudgeted.
void setTotal(const CompanyShares::Settings &shares);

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
    // From now on the session's bytes are its company's; what it took goes back, and
    // what it holds is taken again from the company's share by the next grant.
    void moveTo(const QString &company);

private:
    QString m_company; // empty: not logged in yet
    qint64 m_taken = 0;
};

} // namespace requestbudget
