#include "storagebillwindow.h"

#include "fieldlinks.h"
#include "storagebill.h"
#include "tdata.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFormZcd::TFormZcd(Tdata &data, QWidget *parent)
    : FeeBillWindow(std::make_unique<StorageBill>(data), QStringLiteral("收料员"),
                    QStringLiteral("材料单位"), false, parent)
{
    data.ADO_htzl().close();
    data.ADO_htzl().open();
    cxButton5->hide(); // no calculator here
    weightEdit->setReadOnly(true);
    addBagsAndLoadingTeam();
    start();
}

void TFormZcd::setUpOverQuantityList(TFormClhsdy &list)
{
    Q_UNUSED(list); // nothing limits what a customer may store
}

void TFormZcd::setUpBillPicker(TFormSelectDjbh &picker)
{
    billpicker::setUp(picker, StorageBill::pickerTexts());
}
