#pragma once

#include <QString>
#include <QStringList>

class Query;
class RemoteConnection;

// What a bill that sends material back may send, measured against what the bills of the same
// contract brought: the storage return against the storage bills, the sublease return against
// the sublease-in bills. The rules run inside the save, after the bill's lines are written, and
// never count the bill's earlier lines twice. Each text binds the bill as `djbh` and the
// contract as `htbh`, and looks only at what is on this bill: a bill is never refused for a
// material it does not carry.
class ReturnRules
{
public:
    // The bills that bring material to the contract, and those that send it back.
    struct Tables {
        const char *inHeader, *inLines, *backHeader, *backLines;
    };

    explicit ReturnRules(const Tables &tables) : m_t(tables) {}

    // The contract's return rule `sl_clxt`, 0 when it is empty or the contract is missing.
    static int ruleOf(RemoteConnection &rado, int htBh);

    // Per specification on the bill, in pieces: brought `fl`, sent back on the contract's other
    // bills `ys`, on this bill `bcs` and what is left `cz`, kept to those below 0, with the
    // material name `clmc`, the specification `clgg` and the piece unit `dw`.
    QString overReturnedSpecifications() const;
    // `clmc`, `clgg` of the specifications on the bill that the contract never brought.
    QString specificationsNeverBrought() const;
    // Per material name on the bill, in settlement units: `clmc` and what is left `sl`, kept to
    // those below 0.
    QString overReturnedNames() const;
    // `clmc` of the material names on the bill that the contract never brought.
    QString namesNeverBrought() const;
    // `clmc` of the material names on the bill for which the contract holds no rent row.
    QString namesWithoutRent() const;

    // A refusal's text: the heading, a line of dashes, then one row per line.
    static QString refusal(const QString &heading, const QStringList &rows);

private:
    QString fill(const char *sql) const;

    Tables m_t;
};

// The sublease return's check by its contract's rule: 0 lists the over-returned specifications,
// 1 and 3 refuse what was never rented in, 2 what exceeds it per material name, and any other
// rule (4 "材料收发无限制") only requires a rent row per material name.
class SubleaseReturnCheck
{
public:
    // Fails with `message` set, or with it empty and `check` open on the over-returned
    // specifications (the over-return list's rows).
    struct Verdict {
        bool passed = true;
        QString message;
    };

    static Verdict run(RemoteConnection &rado, Query &check, int djBh, int htBh);
};
