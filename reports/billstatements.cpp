/*
 * A cross-tab statement window set up by a BillStatement. Two operator check boxes, for including
 * sundry fees and for counting by bill, are read at each build. They go with the contract and
 * period to billstatements::build, which fills the table. The bills the window reads are taken
 * once at construction from billstatements::Queries.
 */
#include "billstatements.h"

#include "tdata.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

BillStatementWindow::BillStatementWindow(Tdata &data, const BillStatement &statement,
                                         QWidget *parent)
    : CrossTabWindow(data, QString::fromUtf8(statement.caption),
                     {.period = ReportWindow::Period::MonthToDate,
                      .contracts = statement.contracts,
                      .reportName = "dzd_rept",
                      .designButton = statement.designButton,
                      .bills = billstatements::Queries{statement, false}.figuresRead()},
                     parent),
      m_statement(statement)
{
    auto *options = new QVBoxLayout;
    FeeBox = new QCheckBox(QStringLiteral("对帐单包括杂费"));
    ByBillBox = new QCheckBox(QStringLiteral("按单据统计"));
    options->addWidget(FeeBox);
    options->addWidget(ByBillBox);
    // Index 1 places the two boxes right after the filter bar's first item.
    filterBar()->insertLayout(1, options);
    resize(1000, 560);
}

bool BillStatementWindow::build(CrossTab &table, const ReportConditions &conditions)
{
    // Box states are read here, so a change takes effect on the next build.
    billstatements::build(m_data.RADO(), m_statement, {FeeBox->isChecked(), ByBillBox->isChecked()},
                          conditions.contract.id, conditions.start, conditions.end, table);
    return true;
}
