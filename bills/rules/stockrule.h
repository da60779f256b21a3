#pragma once

#include "resultset.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The stock of a specification in a warehouse is never stored: it is the signed sum of the lines
// of every bill kind that moves material into or out of a warehouse. One builder makes that sum,
// so the current stock, the stock count's book figure, the final settlement's stock check and the
// reports all count the same bills; those that count other kinds say so through the options.
class StockRule
{
public:
    // Which headers of a kind count, by their bill kind `dj_lx` (loss compensations, write-offs
    // and final settlements write kinds 1 and 2) or their transfer direction `db_lx`.
    enum class HeaderTest { Every, KindZero, TransferOut, TransferIn };
    // Whom a bill of the kind is with: a contract (and through it a customer), a customer of its
    // own (`kh_bh`), or nobody beyond its warehouse.
    enum class Party { Contract, Customer, Warehouse };

    struct Member {
        QString header;
        QString lines;
        HeaderTest test;
        int sign;           // +1 into the warehouse, -1 out of it
        QString quantity;   // the line's pieces column
        QString dateColumn; // the header's date that places the bill in a period
        QString movement;   // the column the movement reports give its lines ("gm", "fl", ...)
        QString number;     // the header's bill number column
        Party party;
        bool leavesOutBill = false; // the bill bound as `:left_out` does not count
    };

    // Which of a member's bills count by their date. The period is bound as `:ksrq`, its first
    // day, and `:jsrq`, the day after its last: a bill of the last day counts, also where its
    // date holds a time of day.
    enum class Dates { Every, BeforeStart, InPeriod };

    // A member's pieces summed per specification into one column of a union, the other
    // columns 0.
    struct Branch {
        Member member;
        int sign; // of the pieces in `column`
        QString column;
        Dates dates = Dates::Every;
        bool openContractsOnly = false; // the bill's contract not finally settled
        // Every line of the member's table in the warehouse gives its specification a row;
        // those that fail the header test add 0.
        bool everyLine = false;
    };

    // What the current stock counts: return, sublease-in and storage-return bills of kind 0,
    // every other kind whole, transfers by their direction, stock counts by their difference.
    StockRule();

    // Reports that count every kind of one of the three kinds that carry a kind test.
    StockRule &countEveryKind(const QString &header);
    // The stock without one bill of `header`, its `dj_bh` bound as `:left_out`: a saved stock
    // count compares with the stock before its own differences, which may not be numbers.
    StockRule &leavingOut(const QString &header);
    // Reports that place the bills of `header` by another of its dates (issues by `rq`).
    StockRule &datedBy(const QString &header, const QString &dateColumn);

    // The condition of a header test on the header aliased `h`; empty for every header.
    static QString headerTest(HeaderTest test);

    const QList<Member> &members() const { return m_members; }
    // The tables of lines the members read, each once.
    QStringList lineTables() const;
    // The member whose lines a movement report shows in `movement`.
    const Member &member(const QString &movement) const;

    // "select clgg_bh,... as sl from (...) ckdj group by clgg_bh ...": the stock of every
    // specification with a counted line in the warehouse bound as `:ck_bh`, empty where no
    // counted line has pieces. Each member is summed by specification before the union.
    // `nonZeroOnly` drops specifications that net to zero.
    QString perSpecification(bool nonZeroOnly = false) const;
    // "select ck_bh,clgg_bh,sum(sl) as sl ...": the stock of every warehouse at once, one row per
    // warehouse and specification with a counted line, by warehouse, material and specification.
    QString perWarehouse() const;

    // Every member with its sign into `column`: the stock as the rule counts it, of the bills
    // `dates` selects; with `everyLine`, a specification whose lines all fail the header tests
    // still has a row.
    QList<Branch> stock(const QString &column, Dates dates = Dates::Every,
                        bool everyLine = false) const;
    // Every member's pieces, unsigned, into its own movement column, of the period's bills.
    QList<Branch> movements() const;

    // "select clgg_bh,sum(c1) as c1,... from (...) ckdj group by clgg_bh": the branches'
    // columns per specification with a line in a branch, of the warehouse bound as `:ck_bh`.
    static QString columnsPerSpecification(const QList<Branch> &branches);
    // The columns the branches fill, in their first branch's order.
    static QStringList columnsOf(const QList<Branch> &branches);

    // One bill kind of a union whose members each take their own bound values: the prefix
    // names its parameters (`_FL_` binds `_FL_zxd`, `_FL_kssj`, ...).
    struct UnionMember {
        QString prefix;
        QString header; // aliased `h`
        QString lines;  // aliased `m`, each line joined to its header by `dj_bh`
        QString number; // the header's bill number column
        int kind = 0;   // what the member's rows stand for (loading 2, unloading 3...)
        HeaderTest test = HeaderTest::Every;
    };
    // What every member selects. In each fragment `{p}` stands for the member's prefix,
    // `{number}` for its header's number column (as `h.` and the column), `{kind}` for its
    // kind and `{period}` for its header's date `h.rq` in the period bound by unionPeriod().
    struct UnionShape {
        QString select;
        QString where;        // besides the line's header and the header test
        QString groupBy = {}; // none where empty
    };
    // The members' selects joined by "union all".
    static QString unionOf(const QList<UnionMember> &members, const UnionShape &shape);
    // The condition a member of such a union puts on its line `m` and header `h`: the shape's
    // `where` filled in for it, and its header test; empty for every line.
    static QString memberCondition(const UnionMember &m, const QString &where);
    // `values` bound once for every member under its prefix: {"zxd", 7} binds `_FL_zxd`...
    static SqlParams unionParams(const QList<UnionMember> &members, const SqlParams &values);
    // The period of `{period}` for every member: its first day and the day after its last,
    // so a bill of the last day counts whatever time of day its date holds.
    static SqlParams unionPeriod(const QList<UnionMember> &members, QDate start, QDate end);

private:
    QList<Member> m_members;
};
