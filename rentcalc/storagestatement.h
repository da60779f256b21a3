#pragma once

#include "statementengine.h"

#include <QDate>
#include <QList>
#include <QString>

// One row of the storage rent statement: a charged slice, or a row of the subtotal block
// (an empty row, "小计", then a material's name + "租费" with its total in `fy`).
struct StorageStatementRow {
    enum class Kind { Slice, Blank, Heading, Total };
    Kind kind = Kind::Slice;
    QString clmc;
    QDate ksrq; // the batch's storage day, or the period start when older
    Decimal zjjg;
    int ts = 0;
    Decimal fy; // rounded to the fen; a total row's sum of its material's slices
    Decimal sl; // settlement units
    QDate jsrq; // the return's day, or the period end

    bool operator==(const StorageStatementRow &) const = default;
};

// The two day shifts of a day-count rule for storage: added to a storage day to get the first
// charged day, and to a return day to get the last one. Rule 4 and any unknown rule count as
// rule 2, so a result never depends on what was calculated before.
struct StorageShifts {
    int batch = 1;
    int ret = 0;
};
StorageShifts storageShifts(int jsfs);

// "暂存租费结算单": the rent of a lease-out customer's material kept in the company's
// temporary storage over a period, one row per charged slice of each storage batch (to its
// return, or still in store to the period end), then the subtotal block. Only reads the
// database. Template 808801, data set "暂存租费对帐单".
class TZczfQD : public StatementEngine
{
public:
    explicit TZczfQD(RemoteConnection &connection);

    const QList<StorageStatementRow> &rows() const { return m_rows; }
    ResultTable resultTable() const override;
    void CopyResultTo(ResultTarget &target) const override;

private:
    void clearResult() override { m_rows.clear(); }
    void buildRows(bool sublease) override;
    void CalcStorageRows();
    void AddSubtotals();

    QList<StorageStatementRow> m_rows;
};
