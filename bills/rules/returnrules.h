#pragma once

#include <QString>
#include <QStringList>

class Query;
class RemoteConnection;

// What a bill that sends material back may send, measured against what the bills of the same
// contract brought: the return bill against the issue bills, the storage return against the
// storage bills, the sublease return against the sublease-in bills. The rules run inside the save,
// after the bill's lines are written, and never count the bill's earlier lines twice. Each text
// binds the bill as `djbh` and the contract as `htbh`, and looks only at what is on this bill: a
// bill is never refused for a material it does not carry.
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

// A bill's check of what it sends back, by its contract's rule `sl_clxt`: 0 lists the
// over-returned specifications, 1 and 3 refuse what was never brought, 2 what exceeds it per
// material name; what any other rule checks is the kind's own.
class ReturnCheck
{
public:
    // A kind's tables and the headings of its refusals by rule.
    struct Kind {
        ReturnRules::Tables tables;
        const char *specificationsNeverBrought; // 1
        const char *overReturnedNames;          // 2
        const char *namesNeverBrought;          // 3
        // Any other rule refuses the material names without a rent row under this heading;
        // a kind without it checks them as rule 2.
        const char *namesWithoutRent;
    };

    // Fails with `message` set, or with it empty and `check` open on the over-returned
    // specifications (the over-return list's rows).
    struct Verdict {
        bool passed = true;
        QString message;
    };

    static Verdict run(const Kind &kind, RemoteConnection &rado, Query &check, int djBh, int htBh);
    // run() inside a save: a refusal by message is thrown as SaveRefused, so false means
    // `check` is open on the over-returned specifications.
    static bool passes(const Kind &kind, RemoteConnection &rado, Query &check, int djBh, int htBh);
};

// The return bill's check against what the contract's issue bills gave out.
inline constexpr ReturnCheck::Kind ReturnBillCheck{
    {"fldzz", "fldmxz", "sldzz", "sldmxz"},
    "下列材料规格由于没有发生过发料，属于多收材料规格：\n",
    "下列材料收料数大于发料数，属于多收材料：\n",
    "下列材料由于没有发生过发料，属于多收材料：\n",
    nullptr};

// The sublease return's, against what the contract's sublease-in bills brought in.
inline constexpr ReturnCheck::Kind SubleaseReturnCheck{
    {"zrdzz", "zrdmxz", "zrghdzz", "zrghdmxz"},
    "下列材料规格由于没有发生过租入业务，属于多还材料规格：\n",
    "下列材料发料数大于还还数数，属于多还材料：\n",
    "下列材料由于没有发生过租入业务，属于多还收材料：\n",
    "下列材料由于没有签订过合同，可能无法计算租费，\n"
    "你如果想收入本材料，请修改合同，增加本材料的租金"};
