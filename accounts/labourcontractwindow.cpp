#include "labourcontractwindow.h"

#include "cataloguechanges.h"
#include "fieldlinks.h"
#include "grid.h"
#include "gridlookup.h"
#include "lookupcombo.h"
#include "tdata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// The fee standards' columns; a lookup column names the fields its drop-down lists and the
// one searched as the operator types.
const struct {
    const char *field;
    const char *title;
    const char *listFields;
    int searched;
} standardColumns[] = {{"F_clmc", "材料名称", "cl_bh;clmc;fldw;jsdw", 1},
                       {"_fy_lb_mc", "收费项目", "_mc", 0},
                       {"fybz", "件价格", nullptr, 0},
                       {"js_fybz", "单位价格", nullptr, 0},
                       {"F_dwmc", "单位", "dwmc", 0}};

} // namespace

TFormNblwht::TFormNblwht(Tdata &data, QWidget *parent)
    : AccountWindow(std::make_unique<LabourContract>(data), QStringLiteral("合同编号"), parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The number is made when the contract is started, never typed.
    numberEdit()->setReadOnly(true);
    Pages = new QTabWidget;
    Pages->addTab(basicsPage(), QStringLiteral("基本资料"));
    Pages->addTab(standardsPage(), QStringLiteral("卸、装、修标准"));
    fieldGrid()->addWidget(Pages, 0, 0);

    contract().feeItemsChanged = [this] { showState(); };
    m_unitsSubscription = contract().data().catalogueChanges().subscribe(
        CatalogueChanges::Catalogue::Units, 0, [this] { contract().reopenUnits(); });
    resize(720, 460);
    start();
}

TFormNblwht::~TFormNblwht()
{
    contract().data().catalogueChanges().unsubscribe(m_unitsSubscription);
    contract().feeItemsChanged = nullptr;
    // The grid and its lookup boxes go before the data sets they show.
    delete QLDBGrid1;
    // Contracts saved or deleted here are offered on the open bills.
    labourcontract::announceChanged(contract().data());
}

QWidget *TFormNblwht::basicsPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    KindBox = links().choice(QStringLiteral("ht_lx"),
                             {labourcontract::kindText(labourcontract::Repair),
                              labourcontract::kindText(labourcontract::Loading)},
                             {labourcontract::Repair, labourcontract::Loading});
    auto *term = new QHBoxLayout;
    term->addWidget(links().date(QStringLiteral("kssj")));
    term->addWidget(new QLabel(QStringLiteral("至")));
    term->addWidget(links().date(QStringLiteral("jssj")));
    form->addRow(QStringLiteral("签订日期"), links().date(QStringLiteral("qdsj")));
    form->addRow(QStringLiteral("承包方"), links().text(QStringLiteral("cbf")));
    form->addRow(QStringLiteral("承包日期"), term);
    form->addRow(QStringLiteral("发包方合同数"), links().text(QStringLiteral("fbfhts")));
    form->addRow(QStringLiteral("承包方合同数"), links().text(QStringLiteral("cbfhts")));
    form->addRow(QStringLiteral("内部合同类型"), KindBox);
    form->addRow(QStringLiteral("备注"), links().text(QStringLiteral("bz")));
    return page;
}

QWidget *TFormNblwht::standardsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    QLDBGrid1 = new TQLDBGrid;
    QLDBGrid1->SetDataSet(&contract().ADO_mx());
    QLDBGrid1->SetOptionsEx(QLDBGrid1->OptionsEx() | dgAutoWidth | dgEnterToTab);
    int index = 0;
    for (const auto &c : standardColumns) {
        TQLColumn *column =
            QLDBGrid1->Columns().Add(QLatin1String(c.field), QString::fromUtf8(c.title));
        if (QLatin1String(c.field) == u"fybz")
            m_piecePrice = column;
        if (c.listFields) {
            TQLDBLookupComboBox *box = ColumnLookup(QLDBGrid1, index, QLatin1String(c.field),
                                                    QString::fromUtf8(c.listFields), 15);
            box->SetListFieldIndex(c.searched);
            box->SetVisibleButtons({});
        }
        ++index;
    }
    layout->addWidget(QLDBGrid1, 1);
    layout->addWidget(new QLabel(QStringLiteral("注：件价格*件数+数量*单位价格")));
    return page;
}

void TFormNblwht::showState()
{
    if (m_piecePrice)
        m_piecePrice->SetReadOnly(contract().piecePriceReadOnly());
    if (KindBox)
        KindBox->setEnabled(!contract().kindFixed());
}
