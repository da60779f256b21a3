/*
 * Reworks the rows a report statement returns before they are shown: text columns are cut to GBK
 * byte sizes, adjacent rows that differ only in pieces and factor are collapsed into one exact sum
 * of pieces × factor, computed decimal columns are appended, and repeated period parameters are
 * built for each bill prefix. Columns are found by name through requiredColumn, which throws
 * std::logic_error when a statement lacks one. A column's type and scale are changed together with
 * its values.
 */
#include "reportrows.h"

#include "fieldvalue.h"
#include "gbk.h"
#include "rentvalues.h"

#include <stdexcept>

namespace reportrows
{

namespace
{

int requiredColumn(const ResultSet &result, const QString &name)
{
    const int index = result.columnIndex(name);
    if (index < 0)
        throw std::logic_error("a report statement lacks the column " + name.toStdString());
    return index;
}

} // namespace

Decimal tonnesOf(const Decimal &kilograms)
{
    // For example, 1234.5 kilograms gives 1.2345 tonnes.
    return kilograms.divided(Decimal(1000), WeightScale);
}

SqlParams contractPeriodParams(const QList<const char *> &prefixes, const QString &contract,
                               int htBh, QDate start, QDate end)
{
    SqlParams params;
    for (const char *prefix : prefixes) {
        const QString p = QLatin1String(prefix);
        params.insert(p + contract, htBh);
        params.insert(p + QStringLiteral("kssj"), start);
        params.insert(p + QStringLiteral("jssj"), end.addDays(1));
    }
    return params;
}

void cutTexts(ResultSet &result, const QList<TextSize> &sizes)
{
    for (const TextSize &size : sizes) {
        const int column = requiredColumn(result, QLatin1String(size.column));
        // The column is marked as text of that byte size whether or not any of its cells needs
        // cutting.
        result.columns[column].type = ColumnType::Text;
        result.columns[column].size = size.bytes;
        for (QVariantList &row : result.rows) {
            // Invalid cells are left as they are.
            QVariant &cell = row[column];
            // No character takes more than two bytes: most texts need no measuring.
            if (cell.isValid() && cell.toString().size() * 2 > size.bytes)
                cell = gbk::truncateToBytes(cell.toString(), size.bytes);
        }
    }
}

void sumByFactor(ResultSet &result, const QString &pieces, const QString &factor)
{
    sumByFactor(result, QStringList{pieces}, factor);
}

void sumByFactor(ResultSet &result, const QStringList &pieces, const QString &factor)
{
    QList<int> piecesColumns;
    for (const QString &p : pieces)
        piecesColumns << requiredColumn(result, p);
    const int factorColumn = requiredColumn(result, factor);
    // Rows belong to the same group when every column other than the factor and the pieces columns
    // gives the same key text.
    const auto sameGroup = [&](const QVariantList &a, const QVariantList &b) {
        for (int c = 0; c < a.size(); ++c)
            if (c != factorColumn && !piecesColumns.contains(c) &&
                fieldvalue::keyText(a[c]) != fieldvalue::keyText(b[c]))
                return false;
        return true;
    };
    QList<QVariantList> rows;
    QList<Decimal> quantities;
    // close writes the running sums over the pieces of the first row of the group; before the
    // first row it does nothing.
    const auto close = [&] {
        if (rows.isEmpty())
            return;
        for (int i = 0; i < piecesColumns.size(); ++i)
            rows.last()[piecesColumns[i]] = QVariant::fromValue(quantities[i]);
    };
    for (const QVariantList &row : std::as_const(result.rows)) {
        // For example, (A, 10 pieces, factor 0.5) followed by (A, 4 pieces, factor 2) become one
        // row A holding 10 × 0.5 + 4 × 2 = 13.
        const Decimal cs = rentvalues::decimalOf(row[factorColumn], FactorScale);
        const bool joined = !rows.isEmpty() && sameGroup(rows.last(), row);
        // A new group starts here: the previous group is closed, this row becomes its carrier, and
        // the sums restart with one per pieces column.
        if (!joined) {
            close();
            rows << row;
            quantities = QList<Decimal>(piecesColumns.size());
        }
        for (int i = 0; i < piecesColumns.size(); ++i)
            quantities[i] += rentvalues::decimalOf(row[piecesColumns[i]], PiecesScale) * cs;
    }
    close();
    for (QVariantList &row : rows)
        row.removeAt(factorColumn);
    result.rows = rows;
    // The column list still holds the factor until the last step, so the pieces indices found
    // earlier still point at the right columns here.
    for (int c : piecesColumns) {
        result.columns[c].type = ColumnType::Decimal;
        // Scale 4 times scale 7 gives 11 places, and the sum keeps all of them.
        result.columns[c].scale = PiecesScale + FactorScale;
    }
    result.columns.removeAt(factorColumn);
}

void addColumn(ResultSet &result, const QString &name, int scale,
               const std::function<Decimal(int row)> &value)
{
    result.columns.append({name, ColumnType::Decimal, scale, 0});
    for (int r = 0; r < result.rows.size(); ++r)
        result.rows[r].append(QVariant::fromValue(value(r)));
}

Decimal rowAmount(const Decimal &quantity, const Decimal &price)
{
    // For example, 1.5 × 2.33333 = 3.499995, held as 3.5000.
    return (quantity * price).rounded(4);
}

} // namespace reportrows
