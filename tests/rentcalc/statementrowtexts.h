#pragma once

#include "dailyaccumulation.h"
#include "htzfjs_zfqdc.h"

#include <QStringList>

// The rows of the daily accumulation and the by-name batch statements as texts of their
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

// "_clmc|s_flrq|_flsl|s_slrq|_slsl|_ts|_zjjg|_fy|_zcsl|s_zcrq"
inline QString of(const BatchRow &r)
{
    return QStringList{r._clmc,
                       r.s_flrq,
                       text(r._flsl),
                       r.s_slrq,
                       text(r._slsl),
                       QString::number(r._ts),
                       r._zjjg.toGeneralString(),
                       r._fy.toGeneralString(),
                       text(r._zcsl),
                       r.s_zcrq}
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
