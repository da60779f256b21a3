#pragma once

#include "batchsettlement.h"
#include "chargedstatement.h"
#include "tzfqd_jsc.h"

#include <optional>

// One row of the by-name batch statement: a record of the batch list, rounded for the
// statement (quantities to 4 decimals and left empty when 0, prices to 8, amounts to the fen).
struct BatchRow {
    QString _clmc;
    std::optional<Decimal> _flsl;
    std::optional<Decimal> _slsl;
    int _ts = 0;
    Decimal _zjjg;
    Decimal _fy;
    std::optional<Decimal> _zcsl;
    QDate _slrq;
    QDate _flrq;
    QDate _zcrq;
    QString s_flrq;
    QString s_zcrq;
    QString s_slrq;

    bool operator==(const BatchRow &) const = default;
};

// "租费对帐单（按名称结算A）": the rent statement by material name with issue batches. Each
// day's issues of a material are a batch charged to the period end, each return is credited
// from its day to the period end, and material brought back beyond what went out (an
// over-return) is set against the batches that follow it; then the period charges and the
// summary text. Template 808841, data set "按材料名称料结算".
class THtzfjs_zfqdC : public ChargedStatement
{
public:
    // Offsets per day-count rule: the issue offset moves an issue's day, the return offset
    // is added to a credit's days.
    static const DayCountTable dayCountTable;

    explicit THtzfjs_zfqdC(RemoteConnection &connection);

    const QList<BatchRow> &rows() const { return m_rows; }
    ResultTable resultTable() const override;
    void CopyResultTo(ResultTarget &target) const override;

private:
    void clearResult() override;
    void buildRows(bool sublease) override;
    QList<MovementRow> movements(bool sublease) const;
    void ListToRows();

    Tzfqd_jsc m_list;
    QList<BatchRow> m_rows;
};
