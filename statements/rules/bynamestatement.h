#pragma once

#include "bynamerows.h"
#include "statementengine.h"

#include <QList>
#include <QString>

class RemoteConnection;

// "租费对帐单（按名称结算）": the rent statement by material name that computes itself. It
// reads the contract's bill lines, prices and fees through the server and builds its rows
// with the rules of bynamerows.h: the movement rows with one running balance, the fees of
// each date in columns of their own (one per loss and repair charge type), and the summary
// text of the rent, the fees and the period's other items.
class ByNameStatement : public StatementEngine
{
public:
    // A loss or repair charge type with a column: its key and its caption.
    struct ChargeColumn {
        int bh = 0;
        QString caption;
    };

    // Reads the charge types that get a column, once: a type added later has none. The
    // arrears text's ledger starts the rent increase by the company's rule. With a tier pass
    // (the windows with date-tiered prices) the movement rows are cut by the contract's price
    // periods of their material, the rent is the sum of the posted rows, a sublease's loss
    // and repair charges of material taken in keep their sign and there is no arrears text.
    explicit ByNameStatement(RemoteConnection &connection, int raiseStartRule = 0,
                             byname::TierPass tierPass = byname::TierPass::None);

    void CopyResultTo(ResultTarget &target) const override;
    ResultTable resultTable() const override;
    QString GetSummaryText() const { return m_summary; }
    // "累计：T  已付:PAID  应付：T−PAID" of the contract's monthly fees with their late fees
    // and its rent receipts with their credit, up to the period end; empty when the
    // contract's cycle is below a month. The report's 应收费; not shown in the window.
    QString GetArrearsText() const { return m_arrears; }

    const QList<ChargeColumn> &chargeColumns() const { return m_columns; }
    static QString chargeField(int bh);
    const QList<byname::Row> &rows() const { return m_table.rows(); }
    const byname::Totals &totals() const { return m_totals; }

protected:
    void clearResult() override;
    void buildRows(bool sublease) override;
    void addReportVariables(StatementReport &report) const override;

private:
    byname::LineSums readLines(bool sublease) const;
    void addFees(bool sublease);
    void sumOtherItems();
    QString arrearsText(const byname::LineSums &lines) const;

    QList<ChargeColumn> m_columns;
    byname::Table m_table;
    byname::Totals m_totals;
    QString m_summary;
    QString m_arrears;
    int m_raiseStartRule = 0;
    byname::TierPass m_tierPass = byname::TierPass::None;
};
