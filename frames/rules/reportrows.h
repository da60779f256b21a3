#pragma once

#include "decimal.h"
#include "figureformat.h"
#include "resultset.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>

// What every report of the statements-and-reports family does to the rows the server answers
// before a window shows them: texts cut to the sizes the report gives them, and quantities in
// settlement units summed exactly. SQLite multiplies `sl*cs` in binary floating point, so the
// statements sum pieces per factor (and per price) and the products are taken here.
namespace reportrows
{

// The scales of the stored columns: pieces numeric(18,4), factors numeric(18,7).
constexpr int PiecesScale = 4;
constexpr int FactorScale = 7;

// The places a weight in tonnes is held to where it is computed (pieces × factor × a
// specification's kilograms per unit / 1000 carries twenty places and more): as many as a
// weight shows, so the window, the printout and the spreadsheet show the value itself and a
// footer adds the weights as shown.
constexpr int WeightScale = figureformat::MostPlaces;

// The weight in tonnes of `kilograms`, rounded half to even onto WeightScale.
Decimal tonnesOf(const Decimal &kilograms);

// The words before a report window's total.
constexpr const char *TotalLabel = "合计：";

// An exact figure as a cell of a window's rows.
inline QVariant cell(const Decimal &d)
{
    return QVariant::fromValue(d);
}

struct TextSize {
    const char *column;
    int bytes; // GBK bytes
};

// The parameters of a statement that reads several kinds of bill of one contract in one
// period: for each prefix p, p + `contract` = `htBh`, p + "kssj" = `start`, p + "jssj" = the day
// after `end`, compared `>=` and `<` so that a bill of the last day counts at any time of day.
SqlParams contractPeriodParams(const QList<const char *> &prefixes, const QString &contract,
                               int htBh, QDate start, QDate end);

// Each named text column cut to its size, never inside a character.
void cutTexts(ResultSet &result, const QList<TextSize> &sizes);

// Adjacent rows that differ only in `pieces` and `factor` become one row whose `pieces`
// column holds the exact sum of pieces × factor; the factor column is dropped. The
// statement groups by the other columns and the factor and orders so that rows to be
// joined are adjacent.
void sumByFactor(ResultSet &result, const QString &pieces, const QString &factor);
// The same for several columns of pieces, each weighted by the same factor.
void sumByFactor(ResultSet &result, const QStringList &pieces, const QString &factor);

// A column of exact figures appended to every row: `value` of the row's index.
void addColumn(ResultSet &result, const QString &name, int scale,
               const std::function<Decimal(int row)> &value);

// An amount a report computes per row: quantity × price held with four decimals, ties to
// even, and never rounded to the fen before the footer sums it.
Decimal rowAmount(const Decimal &quantity, const Decimal &price);

} // namespace reportrows
