/*
 * Builds the two sublease windows on a shared base. The base creates the sublease bill of the
 * given kind with fee parts that enable the calculator. It also reloads ADO_htzl, makes the weight
 * read-only and adds the bags and loading team. Each subclass calls start() at the end of its own
 * constructor. The sublease-in window leaves its over-quantity list alone, and the sublease-return
 * window reports returns beyond what was rented in.
 */
#include "subleasewindows.h"

#include "fieldlinks.h"
#include "overquantitylist.h"
#include "subleasebill.h"
#include "tdata.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

SubleaseWindow::SubleaseWindow(Tdata &data, BillKind::Id kind, const QString &personCaption,
                               QWidget *parent)
    : FeeBillWindow(std::make_unique<SubleaseBill>(data, kind), personCaption,
                    feeParts("材料单位", true), parent)
{
    data.ADO_htzl().close();
    data.ADO_htzl().open();
    weightEdit->setReadOnly(true);
    addBagsAndLoadingTeam();
}

billpicker::Texts SubleaseWindow::pickerTexts()
{
    return SubleaseBill::pickerTexts(bill().kind().id);
}

TFormZrd::TFormZrd(Tdata &data, QWidget *parent)
    : SubleaseWindow(data, BillKind::SubleaseIn, QStringLiteral("收料员"), parent)
{
    start();
}

void TFormZrd::setUpOverQuantityList(TFormClhsdy &list)
{
    Q_UNUSED(list); // nothing limits what is rented in
}

TFormZrghd::TFormZrghd(Tdata &data, QWidget *parent)
    : SubleaseWindow(data, BillKind::SubleaseReturn, QStringLiteral("发料员"), parent)
{
    start();
}

void TFormZrghd::setUpOverQuantityList(TFormClhsdy &list)
{
    setUpOverReturnList(list, QStringLiteral("材料租入归还数量"),
                        QStringLiteral("材料租入归还数量大于租入数量！"),
                        {"租入数量", "已还数量", "本次数量", "多还数量"});
}
