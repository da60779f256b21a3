#pragma once

#include "arrearssummary.h"

#include <QMap>
#include <QPair>

// A contract's months given as a table: what the arrears summary would read of the monthly
// fee ledger, for the walk's and the statements' tests.
class TableLedger : public ArrearsLedger
{
public:
    struct Month {
        Decimal total;
        Decimal rent;
    };

    std::optional<latefeewalk::Terms> terms;
    QMap<QPair<int, int>, Month> months;

    void set(int year, int month, const Decimal &total, const Decimal &rent = Decimal())
    {
        months.insert({year, month}, {total, rent});
    }
    Decimal monthTotal(int year, int month) const override
    {
        return months.value({year, month}).total;
    }
    Decimal monthRent(int year, int month) const override
    {
        return months.value({year, month}).rent;
    }
    std::optional<latefeewalk::Terms> calculate(int, const QDate &, const QDate &) override
    {
        return terms;
    }

    // A factory that hands out copies of this table.
    ArrearsLedgerFactory factory() const
    {
        return [copy = *this](RemoteConnection &) { return std::make_unique<TableLedger>(copy); };
    }
};
