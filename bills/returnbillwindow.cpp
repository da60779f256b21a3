/*
 * Builds the return bill's window on FeeBillWindow with a ReturnBill, the person caption "收料员" and
 * the fee parts with "收料单位" heading the unit column, keeping "结算数量". It rereads the contract list,
 * places the loading team and a print hint in the header grid, and then calls `start()`.
 */
#include "returnbillwindow.h"

#include "billpicker.h"
#include "returnbill.h"
#include "tdata.h"

#include <QGridLayout>
#include <QLabel>

TFormSld::TFormSld(Tdata &data, QWidget *parent)
    : FeeBillWindow(std::make_unique<ReturnBill>(data), QStringLiteral("收料员"),
                    feeParts("收料单位", true), parent)
{
    // The contract list is read anew: contracts entered since are found.
    data.ADO_htzl().close();
    data.ADO_htzl().open();
    QGridLayout *grid = headerGrid();
    grid->addWidget(caption(QStringLiteral("装卸队")), 0, 0);
    grid->addWidget(loadingTeamChoice(), 0, 1);
    auto *hint =
        new QLabel(QStringLiteral("注意：针对新建的单据，必须在保存成功之后，才可以打印！"));
    hint->setStyleSheet(QStringLiteral("color: #404080"));
    grid->addWidget(hint, 0, 2, 1, 4);
    grid->setColumnStretch(1, 1);
    // Comes after the header fields are placed, as the frame's windows require.
    start();
}

void TFormSld::setUpOverQuantityList(TFormClhsdy &list)
{
    Q_UNUSED(list); // the list's own caption, label and columns
}

billpicker::Texts TFormSld::pickerTexts()
{
    return ReturnBill::pickerTexts();
}
