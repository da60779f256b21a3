#pragma once

#include "decimal.h"
#include "movementquery.h"

#include <QDate>
#include <QList>
#include <QString>

class RentCompany;

// Contracts made up from a seed: materials with specifications, factors and prices, and
// bills of every kind on random days over several years. The same seed gives the same
// contract, so a failure names the seed that reproduces it.
namespace contractgenerator
{

struct Specification {
    QString clgg;
    Decimal cs;
};

struct Material {
    QString clmc;
    QString jsdw;
    Decimal zjjg;
    bool priced = true; // a material without a price row yields no movements
    QList<Specification> specs;
};

struct Line {
    int material = 0;
    int spec = 0;
    Decimal pieces;
};

// A movement bill: material going out (issue, or taken in under a sublease) or coming back.
struct MovementBill {
    bool out = true;
    QDate rq;
    int dj_lx = 0;
    QList<Line> lines;
};

struct Contract {
    quint64 seed = 0;
    bool sublease = false;
    int jsfs = 0;
    QList<Material> materials;
    QList<MovementBill> bills; // in date order, on one day the outgoing first
    QDate first;               // the first and the last day of the bills
    QDate last;
};

struct Options {
    int bills = 40;
    int years = 3;
    int maxLinesPerBill = 4;
    // Returns never exceed what is out of their specification, so every return finds an
    // open batch.
    bool returnsWithinStock = true;
    // Prices to the fen, factors to the hundredth and whole pieces, so that the rent of any
    // number of days is exact to four decimals.
    bool amountsToFourPlaces = false;
};

Contract generate(quint64 seed, const Options &options = {});

// What the movement balance query answers for the contract and a period, worked out from
// the bills in memory; rows in the query's order by name, date, kind and specification.
QList<MovementRow> movementsOf(const Contract &contract, const QDate &start, const QDate &end);

// The bills out minus back per material name up to a day, in settlement units.
QMap<QString, Decimal> stockOf(const Contract &contract, const QDate &end);

// Writes the contract, its materials, prices and movement bills; answers the contract id.
int store(RentCompany &company, const Contract &contract, const QString &htbh);

// A random day of a period and a random period inside the contract's span.
QDate dayBetween(quint64 &state, const QDate &from, const QDate &to);

} // namespace contractgenerator
