#pragma once

#include "dailyaccumulation.h"

#include <QStringList>

// The rows of the daily accumulation statements as texts of their
// fields joined by "|", empty fields empty: the form the tables of cases give their
// expected rows in.
namespace statementrowtexts
{

inline QString text(const std::optional<Decimal> &d)
{
    return d ? d->toGeneralString() : QString();
}

// "clmc|sflx|SfRq|flsl|slsl|ZZsl|ts|fy|Q|Z|Qd"
inline QString of(const DailyRow &r)
{
    return QStringList{r.clmc,
                       r.sflx,
                       r.SfRq,
                       text(r.flsl),
                       text(r.slsl),
                       r.ZZsl.toGeneralString(),
                       QString::number(r.ts),
                       r.fy.toGeneralString(),
                       r.Q,
                       r.Z,
                       r.Qd.toString(Qt::ISODate)}
        .join(u'|');
}

template <typename Row> QStringList of(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out << of(r);
    return out;
}

} // namespace statementrowtexts
