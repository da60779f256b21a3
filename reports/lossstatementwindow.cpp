/*
 * Shows the loss statement of one contract as a cross-tab. Its columns come from the charge-type
 * layout read once when the window opens, and every build lays them out again before filling any
 * rows.
 */
#include "lossstatementwindow.h"

#include "messages.h"
#include "tdata.h"

TFormCltsdzd::TFormCltsdzd(Tdata &data, QWidget *parent)
    : CrossTabWindow(data, QStringLiteral("材料丢损对帐单"),
                     {.period = ReportWindow::Period::WholeMonth,
                      .contracts = ReportWindow::Contracts::Any,
                      .reportName = "cltsdzd_rept",
                      .designButton = false,
                      .bills = lossstatement::figuresRead()},
                     parent),
      m_layout(lossstatement::readLayout(data.RADO()))
{
    CrossTab empty;
    lossstatement::layOut(m_layout, empty);
    showTable(empty);
    resize(1000, 560);
}

bool TFormCltsdzd::build(CrossTab &table, const ReportConditions &conditions)
{
    lossstatement::layOut(m_layout, table);
    // A "转租" contract gets an error message and no rows, so the table keeps only the columns laid
    // out just above.
    if (conditions.contract.htlx == QStringLiteral("转租")) {
        Messages::error(this, QStringLiteral("对不起，你输入的合同是租入合同，不能统计！"));
        return true;
    }
    lossstatement::build(m_data.RADO(), m_layout, conditions.contract.id, conditions.start,
                         conditions.end, table);
    return true;
}
