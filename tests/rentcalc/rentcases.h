/*
 * Builders for movement rows and for the expected shape of rent rows, used by the rent engines'
 * data-driven tests. issue and giveBack each make one movement on a day, while opening folds
 * everything before the period into one row dated the day before it. Expected reduces an
 * OrdinaryRow to the compared fields, and toString prints it when a comparison fails.
 */
#pragma once

#include "decimal.h"
#include "decimaltext.h"
#include "movementquery.h"
#include "ordinaryrows.h"

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>

// Small helpers of the rent engines' tables of cases.
namespace rentcases
{

// March 2024 is the period of most cases.
inline QDate march(int day)
{
    return QDate(2024, 3, day);
}

inline MovementRow issue(const QString &clmc, const QDate &rq, const char *qty,
                         const char *price = "0.1", const QString &clgg = QStringLiteral("A"))
{
    // The 1 here and the 2 in giveBack tell the two kinds apart; an issue puts its quantity in the
    // eighth value and leaves the ninth empty.
    return {clmc, QStringLiteral("米"), clgg, rq, dec(price), 1, QString(), dec(qty), Decimal()};
}

inline MovementRow giveBack(const QString &clmc, const QDate &rq, const char *qty,
                            const char *price = "0.1", const QString &clgg = QStringLiteral("A"))
{
    return {clmc, QStringLiteral("米"), clgg, rq, dec(price), 2, QString(), Decimal(), dec(qty)};
}

// The opening row: everything before the period, dated the day before it.
inline MovementRow opening(const QString &clmc, const QDate &start, const char *out,
                           const char *back, const char *price = "0.1")
{
    // Kind 1 like an issue, but it carries both totals, out and back.
    return {clmc,
            QStringLiteral("米"),
            QStringLiteral("A"),
            start.addDays(-1),
            dec(price),
            1,
            QString(),
            dec(out),
            dec(back)};
}

// What a rent row is checked for.
struct Expected {
    QString clmc;
    QDate from;  // flrq
    QDate to;    // slrq
    Decimal qty; // ssl
    int ts = 0;
    Decimal fy;
    bool operator==(const Expected &) const = default;
};

// Unset optional values become zero, so an absent fy compares equal to a zero fy.
inline Expected expectedOf(const OrdinaryRow &row)
{
    return {row.clmc,           row.flrq,
            row.slrq,           row.ssl.value_or(Decimal()),
            row.ts.value_or(0), row.fy.value_or(Decimal())};
}

inline QList<Expected> expectedOf(const QList<OrdinaryRow> &rows)
{
    QList<Expected> out;
    for (const OrdinaryRow &row : rows)
        out.append(expectedOf(row));
    return out;
}

// QTest calls this for a failed QCOMPARE on Expected and deletes the qstrdup'd text itself.
inline char *toString(const Expected &e)
{
    return qstrdup(QStringLiteral("%1 %2..%3 qty %4 ts %5 fy %6")
                       .arg(e.clmc, e.from.toString(Qt::ISODate), e.to.toString(Qt::ISODate),
                            e.qty.toGeneralString())
                       .arg(e.ts)
                       .arg(e.fy.toGeneralString())
                       .toUtf8());
}

} // namespace rentcases

// Lets these lists be used as QTest data columns.
Q_DECLARE_METATYPE(QList<MovementRow>)
Q_DECLARE_METATYPE(QList<rentcases::Expected>)
