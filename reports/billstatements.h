/*
 * A cross-tab report window for one bill statement. `build` fills the table from the run's
 * conditions. The window holds the statement by reference, so the statement must outlive the
 * window.
 */
#pragma once

#include "billstatementqueries.h"
#include "crosstabwindow.h"

#include <QList>

class QCheckBox;

class BillStatementWindow : public CrossTabWindow
{
    Q_OBJECT

public:
    BillStatementWindow(Tdata &data, const BillStatement &statement, QWidget *parent = nullptr);

    QCheckBox *FeeBox = nullptr;    // "对帐单包括杂费"
    QCheckBox *ByBillBox = nullptr; // "按单据统计"

protected:
    bool build(CrossTab &table, const ReportConditions &conditions) override;

private:
    const BillStatement &m_statement;
};
