/*
 * Builds the storage bill's window from fee-bill parts without a calculator. Before start(), it
 * reloads ADO_htzl, makes the weight read-only and adds the bags and loading team. Its
 * over-quantity list is left untouched.
 */
#include "storagebillwindow.h"

#include "fieldlinks.h"
#include "storagebill.h"
#include "tdata.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

BillWindow::Parts storageParts()
{
    BillWindow::Parts parts = FeeBillWindow::feeParts("材料单位", false);
    parts.calculator = false;
    return parts;
}

} // namespace

TFormZcd::TFormZcd(Tdata &data, QWidget *parent)
    : FeeBillWindow(std::make_unique<StorageBill>(data), QStringLiteral("收料员"), storageParts(),
                    parent)
{
    // Closing before opening makes ADO_htzl read its rows anew even if it was already open.
    data.ADO_htzl().close();
    data.ADO_htzl().open();
    weightEdit->setReadOnly(true);
    addBagsAndLoadingTeam();
    start();
}

void TFormZcd::setUpOverQuantityList(TFormClhsdy &list)
{
    Q_UNUSED(list); // nothing limits what a customer may store
}

billpicker::Texts TFormZcd::pickerTexts()
{
    return StorageBill::pickerTexts();
}
