/*
 * Builds the rows of the storage rent statement. For a lease-out contract, CalcStorageRows turns
 * each slice of storagerent::walk into a priced row in m_rows, and AddSubtotals then appends the
 * per-material block. resultTable lays those rows into an eight-column table, which CopyResultTo
 * passes to copyRows. Rows are only ever appended here; clearResult is what empties m_rows.
 */
#include "storagestatement.h"

#include "ledgerqueries.h"
#include "namedsums.h"
#include "resultfields.h"
#include "storagerent.h"

#include <algorithm>

StorageShifts storageShifts(int jsfs)
{
    // Example: rule 0 gives {1, -1}. A batch stored on 1 May is charged from 2 May, and a return
    // on 10 May is charged through 9 May.
    switch (jsfs) {
    case 0:
        return {1, -1};
    case 1:
        return {2, 0};
    case 3:
        return {2, -1};
    default:
        return {1, 0};
    }
}

// It prices the stored material by the day rents alone: no loss price, no receipt.
TZczfQD::TZczfQD(RemoteConnection &connection)
    : StatementEngine(connection, {808801, QStringLiteral("暂存租费对帐单")})
{
}

void TZczfQD::buildRows(bool sublease)
{
    if (sublease) {
        tell(QStringLiteral("租入合同，没有暂存材料"));
        return;
    }
    CalcStorageRows();
    AddSubtotals();
}

void TZczfQD::CalcStorageRows()
{
    using ledgerqueries::StorageRow;
    const StorageShifts shifts = storageShifts(header().jsfs);
    const QDate start = startDate();
    const QDate end = endDate();
    // Batches come dated by their first charged day; the day shown is the storage day.
    const QList<StorageRow> returns = ledgerqueries::storageReturns(connection(), contract(), end);
    const QList<StorageRow> batches =
        ledgerqueries::storageBatches(connection(), contract(), start, end, shifts.batch);
    storagerent::walk(returns, batches, [&](const storagerent::Slice &s) {
        // A return before the period uses up its part of the batch without a row.
        if (s.quantity.isZero() || (s.ret && s.ret->rq < start))
            return;
        const StorageRow &named = s.ret ? *s.ret : *s.batch;
        // The shifted return day ends the charged days. A slice still in store runs through the
        // period end unshifted.
        const QDate lastDay = s.ret ? s.ret->rq.addDays(shifts.ret) : end;
        StorageStatementRow row;
        row.clmc = named.clmc;
        // Subtracting the batch shift turns the first charged day back into the storage day. Under
        // rule 2, a first charged day of 5 May shows as 4 May, raised to start when it is older.
        row.ksrq = std::max(s.batch->rq.addDays(-shifts.batch), start);
        row.zjjg = named.zjjg;
        // Counts from the first charged day through lastDay, both included. For example, 2 May to
        // 9 May gives 8.
        row.ts = int(std::max<qint64>(0, s.batch->rq.daysTo(lastDay) + 1));
        row.sl = s.quantity;
        // Each row is rounded to two places, so the subtotals add up rounded figures.
        row.fy = (s.quantity * named.zjjg * Decimal(row.ts)).rounded(2);
        // The shown end day is the return's own day, not the shifted lastDay used for ts.
        row.jsrq = s.ret ? s.ret->rq : end;
        m_rows.append(row);
    });
}

void TZczfQD::AddSubtotals()
{
    NamedSums totals;
    for (const StorageStatementRow &row : std::as_const(m_rows))
        totals.add(row.clmc, row.fy);
    using Kind = StorageStatementRow::Kind;
    // One row object is reused. Blank and Heading rows keep default figures, and each Total row
    // overwrites only clmc and fy.
    StorageStatementRow row;
    row.kind = Kind::Blank;
    m_rows.append(row);
    row.kind = Kind::Heading;
    row.clmc = QStringLiteral("小计");
    m_rows.append(row);
    row.kind = Kind::Total;
    for (qsizetype i = 0; i < totals.size(); ++i) {
        row.clmc = totals.name(i) + QStringLiteral("租费");
        row.fy = totals.amount(i);
        m_rows.append(row);
    }
}

ResultTable TZczfQD::resultTable() const
{
    ResultTable t;
    using namespace resultfield;
    using enum Figure;
    t.declare({field("clmc"), field("ksrq", Date), dayRent("zjjg"), field("ts", Days),
               field("fy", Money), field("sl", Quantity), field("jsrq", Date),
               field("js_fy", Money)});
    for (const StorageStatementRow &r : m_rows) {
        // Cells start null, so a Blank row shows nothing and Heading or Total rows show only the
        // name, plus the fee in column 4 for Total.
        QVariantList cells(t.fields.size());
        if (r.kind != StorageStatementRow::Kind::Blank)
            cells[0] = r.clmc;
        if (r.kind == StorageStatementRow::Kind::Slice)
            cells = {r.clmc,
                     r.ksrq,
                     QVariant::fromValue(r.zjjg),
                     r.ts,
                     QVariant::fromValue(r.fy),
                     QVariant::fromValue(r.sl),
                     r.jsrq,
                     QVariant::fromValue(r.fy)};
        if (r.kind == StorageStatementRow::Kind::Total)
            cells[4] = QVariant::fromValue(r.fy);
        t.rows.append(cells);
    }
    return t;
}

void TZczfQD::CopyResultTo(ResultTarget &target) const
{
    copyRows(resultTable(), target);
}
