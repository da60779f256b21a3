/*
 * Builds the storage-return window on a plain BillWindow. A read-only unit column is placed before
 * the quantity, and the over-quantity list reports returns beyond what was stored. Before start(),
 * it reloads ADO_htzl, makes the weight read-only and adds the bags and loading team.
 */
#include "storagereturnwindow.h"

#include "fieldlinks.h"
#include "overquantitylist.h"
#include "storagereturnbill.h"
#include "tdata.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

// No calculator, and no settlement quantity in the grid.
BillWindow::Parts storageReturnParts()
{
    BillWindow::Parts parts;
    parts.calculator = false;
    // The issue bill's name, specification and quantity, the unit before the quantity.
    const QList<GridColumn> issue = parts.columns;
    // The default columns are copied first and their first three are reused as name, specification
    // and quantity, so the default list must hold at least three columns.
    parts.columns = {
        issue[0], issue[1], {.field = "F_dw", .caption = "单位", .readOnly = true}, issue[2]};
    return parts;
}

} // namespace

TFormZcthd::TFormZcthd(Tdata &data, QWidget *parent)
    : BillWindow(std::make_unique<StorageReturnBill>(data), QStringLiteral("发料员"), parent,
                 storageReturnParts())
{
    data.ADO_htzl().close();
    data.ADO_htzl().open();
    weightEdit->setReadOnly(true);
    addBagsAndLoadingTeam();
    start();
}

void TFormZcthd::setUpOverQuantityList(TFormClhsdy &list)
{
    setUpOverReturnList(list, QStringLiteral("材料暂存退回数量"),
                        QStringLiteral("材料暂存退回数量大于暂存数量！"),
                        {"暂存数量", "已退数量", "本次数量", "多退数量"});
}

billpicker::Texts TFormZcthd::pickerTexts()
{
    return StorageReturnBill::pickerTexts();
}
