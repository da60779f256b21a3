/*
 * Builds the issue bill's window from the frame's BillWindow with an IssueBill and the person
 * caption "发料员", then fills the header grid with the material accounting date, the bag count, the
 * loading team and a hint before calling `start()`. It gives the over-quantity list the title,
 * label and columns that fit the rows of IssueBill's over-issue query. Its picker texts are
 * IssueBill's own.
 */
#include "issuebillwindow.h"

#include "billpicker.h"
#include "fieldlinks.h"
#include "issuebill.h"
#include "overquantitylist.h"
#include "tdata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TFormFld::TFormFld(Tdata &data, QWidget *parent)
    : BillWindow(std::make_unique<IssueBill>(data), QStringLiteral("发料员"), parent)
{
    QGridLayout *grid = headerGrid();
    materialDate = links().date(QStringLiteral("clrq"));
    // The date is only shown: IssueBill::savedValue writes `clrq` from the bill date `rq` on the
    // first save, and later saves write back the value the field holds.
    materialDate->setEnabled(false);
    grid->addWidget(caption(QStringLiteral("材料记帐"), true), 0, 0);
    grid->addWidget(materialDate, 0, 1);
    grid->addWidget(caption(QStringLiteral("袋数")), 0, 2);
    grid->addWidget(links().text(QStringLiteral("cld")), 0, 3);
    grid->addWidget(caption(QStringLiteral("装卸队")), 0, 4);
    grid->addWidget(loadingTeamChoice(), 0, 5);
    auto *hint = new QLabel(QStringLiteral(
        "提示：\n    由于运输的问题，当天发料，隔天才能收料，针对这种情况，操作员需要有"
        "管理员的权限修改单据的租费记帐日期，千万不要修改材料记帐日！\n"
        "    新建单据必须在成功保存之后，才可以打印！"));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #404080"));
    grid->addWidget(hint, 1, 0, 1, 6);
    // Only the field columns stretch, so the captions in columns 0, 2 and 4 keep their width.
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    // Called once every header field is in the grid, as the frame's windows require.
    start();
}

void TFormFld::setUpOverQuantityList(TFormClhsdy &list)
{
    list.setWindowTitle(QStringLiteral("材料发出数量"));
    list.Label1->setText(QStringLiteral("材料发出数量大于合同签订数量!"));
    // The column names match what IssueBill's over-issue query returns: name, agreed, issued on
    // other bills, this bill, the excess `bz` and the unit.
    list.setColumns({{"clmc", "材料名称"},
                     GridColumn{"htsl", "合同数量"}.holding(Figure::Quantity),
                     GridColumn{"lssl", "已发数量"}.holding(Figure::Quantity),
                     GridColumn{"bcfl", "本次数量"}.holding(Figure::Quantity),
                     GridColumn{"bz", "多发数量"}.holding(Figure::Quantity),
                     {"jsdw", "单位"}});
}

billpicker::Texts TFormFld::pickerTexts()
{
    return IssueBill::pickerTexts();
}
