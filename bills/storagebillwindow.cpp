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
    QGridLayout *grid = headerGrid();
    grid->addWidget(caption(QStringLiteral("袋数")), 0, 0);
    grid->addWidget(links().text(QStringLiteral("cld")), 0, 1);
    grid->addWidget(caption(QStringLiteral("装卸队")), 0, 2);
    grid->addWidget(loadingTeamChoice(), 0, 3);
    for (int c : {1, 3})
        grid->setColumnStretch(c, 1);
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
