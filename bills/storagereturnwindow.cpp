#include "storagereturnwindow.h"

#include "fieldlinks.h"
#include "grid.h"
#include "overquantitylist.h"
#include "storagereturnbill.h"
#include "tdata.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormZcthd::TFormZcthd(Tdata &data, QWidget *parent)
    : BillWindow(std::make_unique<StorageReturnBill>(data), QStringLiteral("发料员"), parent)
{
    data.ADO_htzl().close();
    data.ADO_htzl().open();
    cxButton5->hide(); // no calculator here
    weightEdit->setReadOnly(true);
    // "材料名称", "材料规格", "单位", "数量": no settlement quantity.
    TQLDBGridColumns &columns = QLDBGrid1->Columns();
    columns.Delete(4);
    columns[3]->SetTitleCaption(QStringLiteral("单位"));
    columns.Move(3, 2);
    addBagsAndLoadingTeam();
    start();
}

void TFormZcthd::setUpOverQuantityList(TFormClhsdy &list)
{
    setUpOverReturnList(list, QStringLiteral("材料暂存退回数量"),
                        QStringLiteral("材料暂存退回数量大于暂存数量！"),
                        {"暂存数量", "已退数量", "本次数量", "多退数量"});
}

void TFormZcthd::setUpBillPicker(TFormSelectDjbh &picker)
{
    billpicker::setUp(picker, StorageReturnBill::pickerTexts());
}
