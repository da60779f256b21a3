#pragma once

#include "decimal.h"

#include <QDate>
#include <QList>
#include <QString>

class RemoteConnection;

// One row of the movement balance query: what went out (`fl`) and came back (`sl`) of one
// specification (or material name) on one day, in settlement units, at the contract's price.
// Everything before the period is folded into one opening row dated the day before it.
struct MovementRow {
    QString clmc;
    QString jsdw;
    QString clgg; // empty in the forms without specification
    QDate rq;
    Decimal zjjg; // daily rent per settlement unit
    int djlx = 1; // 1 issues and the opening row, 2 returns in the period
    QString lx;   // movement type; only in the form with movement types
    Decimal fl;
    Decimal sl;

    bool operator==(const MovementRow &) const = default;
};

// The movement balance query of the engines that work from balances, built once and
// parametrised by the side of the contract and the engine's grouping and order.
class MovementQuery
{
public:
    // Lease-out: issue bills go out, return bills come back. Sublease: material taken in
    // from the supplier plays the issue, material sent back the return.
    enum class Side { LeaseOut, Sublease };
    enum class Order { NameFirst, DateFirst }; // by name, date, kind; or by date, name, kind
    struct Options {
        Side side = Side::LeaseOut;
        bool bySpecification = true;
        Order order = Order::NameFirst;
        // Movement types on every row (issue "发料", return by its bill kind; on a sublease
        // taken-in material is the return side, "出库"/"入库").
        bool withMovementTypes = false;
    };

    explicit MovementQuery(const Options &options);

    QString sql() const { return m_sql; }
    // The rows of a contract up to the period end, in the query's order.
    QList<MovementRow> run(RemoteConnection &connection, int ht_bh, const QDate &start,
                           const QDate &end) const;

private:
    Options m_options;
    QString m_sql;
};
