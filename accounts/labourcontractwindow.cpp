/*
 * Provides the internal labour contract window and its contract picker. The window is a plain
 * QWidget that edits one contract object, m_contract. Field links edit its header row ADO_ZZ, the
 * grid edits its detail set ADO_mx, and the top and side buttons call load, new, remove, save and
 * report commands on it. After each command that can change the contract, showKind() refreshes the
 * piece price column's lock and the kind box. The picker is created on the first search and kept,
 * so later searches reuse it and deletes reload it.
 */
#include "labourcontractwindow.h"

#include "cataloguechanges.h"
#include "field.h"
#include "fieldlinks.h"
#include "grid.h"
#include "tdata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFormNblwhtList::TFormNblwhtList(Tdata &data, QWidget *parent)
    : PickerDialog(data.RADO(), QStringLiteral("查找内部劳务合同"), QStringLiteral("确认"),
                   {{"cbf", "承包方"},
                    {"ht_lx", "合同类型"},
                    {"kssj", "开始时间"},
                    {"jssj", "结束时间"},
                    {"qdsj", "签订时间"}},
                   parent)
{
    // Codes 1 and 2 in ht_lx show the Repair and Loading texts from labourcontract::kindText, so
    // the list reads the same as the kind box. Any other code shows a blank.
    query().setSql(QStringLiteral("select nbht_bh,cbf,kssj,jssj,qdsj,(case when ht_lx=1 then "
                                  "'%1' when ht_lx=2 then '%2' else '' end) as ht_lx "
                                  "from nblwhtzl order by nbht_bh")
                       .arg(labourcontract::kindText(labourcontract::Repair),
                            labourcontract::kindText(labourcontract::Loading)));
    followRows();
    query().open();
}

bool TFormNblwhtList::takeCurrentRow()
{
    // An empty list, or a row numbered below 1, is not taken.
    if (query().isEmpty() || query().fieldByName(QStringLiteral("nbht_bh"))->asInteger() < 1)
        return false;
    NbhtBh = int(query().fieldByName(QStringLiteral("nbht_bh"))->asInteger());
    Cbf = query().fieldByName(QStringLiteral("cbf"))->asString();
    return true;
}

void TFormNblwhtList::clearResult()
{
    // Only the number is reset; Cbf keeps its last value, so callers go by NbhtBh > 0.
    NbhtBh = 0;
}

TFormNblwht::TFormNblwht(Tdata &data, QWidget *parent)
    : QWidget(parent), m_data(data), m_contract(data)
{
    // The window deletes itself when closed, so a save that closes it also runs the destructor and
    // its change announcement.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("内部劳务合同"));
    // Dialogs run through showModal, which by default runs them with exec().
    showModal = [](QDialog &dialog) { return dialog.exec(); };
    m_contract.setVoice(m_voice);
    m_links = new FieldLinks(
        m_contract.ADO_ZZ(), [this] { m_contract.editHeader(); }, this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("合同编号")));
    NumberEdit = m_links->text(QStringLiteral("nblwhtbh"));
    // The contract number is only displayed and cannot be typed.
    NumberEdit->setReadOnly(true);
    NumberEdit->setFrame(false);
    top->addWidget(NumberEdit);
    const struct {
        const char *caption;
        void (TFormNblwht::*click)();
    } topCommands[] = {{"查询", &TFormNblwht::findClick},
                       {"订合同", &TFormNblwht::newClick},
                       {"删除", &TFormNblwht::removeClick}};
    for (const auto &c : topCommands) {
        auto *b = new QPushButton(QString::fromUtf8(c.caption));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, c.click);
        top->addWidget(b);
    }
    top->addStretch();

    auto *basics = new QWidget;
    auto *form = new QFormLayout(basics);
    // The kind box stores the Repair or Loading code in ht_lx, in the same order as their texts.
    KindBox = m_links->choice(QStringLiteral("ht_lx"),
                              {labourcontract::kindText(labourcontract::Repair),
                               labourcontract::kindText(labourcontract::Loading)},
                              {labourcontract::Repair, labourcontract::Loading});
    auto *term = new QHBoxLayout;
    term->addWidget(m_links->date(QStringLiteral("kssj")));
    term->addWidget(new QLabel(QStringLiteral("至")));
    term->addWidget(m_links->date(QStringLiteral("jssj")));
    form->addRow(QStringLiteral("签订日期"), m_links->date(QStringLiteral("qdsj")));
    form->addRow(QStringLiteral("承包方"), m_links->text(QStringLiteral("cbf")));
    form->addRow(QStringLiteral("承包日期"), term);
    form->addRow(QStringLiteral("发包方合同数"), m_links->text(QStringLiteral("fbfhts")));
    form->addRow(QStringLiteral("承包方合同数"), m_links->text(QStringLiteral("cbfhts")));
    form->addRow(QStringLiteral("内部合同类型"), KindBox);
    form->addRow(QStringLiteral("备注"), m_links->text(QStringLiteral("bz")));

    auto *standards = new QWidget;
    auto *standardsLayout = new QVBoxLayout(standards);
    QLDBGrid1 = new TQLDBGrid;
    QLDBGrid1->SetDataSet(&m_contract.ADO_mx());
    // dgAutoWidth and dgEnterToTab are added to whatever options the grid already has.
    QLDBGrid1->SetOptionsEx(QLDBGrid1->OptionsEx() | dgAutoWidth | dgEnterToTab);
    const char *const columns[][2] = {{"F_clmc", "材料名称"},
                                      {"_fy_lb_mc", "收费项目"},
                                      {"fybz", "件价格"},
                                      {"js_fybz", "单位价格"},
                                      {"F_dwmc", "单位"}};
    for (const auto &[field, title] : columns) {
        TQLColumn *column =
            QLDBGrid1->Columns().Add(QLatin1String(field), QString::fromUtf8(title));
        // The piece price column, fybz, is kept so showKind() can lock or unlock it.
        if (QLatin1String(field) == u"fybz")
            m_piecePrice = column;
    }
    standardsLayout->addWidget(QLDBGrid1, 1);
    standardsLayout->addWidget(new QLabel(QStringLiteral("注：件价格*件数+数量*单位价格")));

    Pages = new QTabWidget;
    Pages->addTab(basics, QStringLiteral("基本资料"));
    Pages->addTab(standards, QStringLiteral("卸、装、修标准"));

    auto *side = new QVBoxLayout;
    const struct {
        const char *caption;
        void (TFormNblwht::*click)();
    } sideCommands[] = {{"保存", &TFormNblwht::saveClick},
                        {"打印预览", &TFormNblwht::previewClick},
                        {"关闭", nullptr},
                        {"报表设计", &TFormNblwht::designClick}};
    for (const auto &c : sideCommands) {
        auto *b = new QPushButton(QString::fromUtf8(c.caption));
        b->setAutoDefault(false);
        // The close entry has no handler of its own and simply closes the window.
        if (c.click)
            connect(b, &QPushButton::clicked, this, c.click);
        else
            connect(b, &QPushButton::clicked, this, &QWidget::close);
        // The design command is the administrator's.
        b->setVisible(c.click != &TFormNblwht::designClick || data.loginState().isAdministrator());
        side->addWidget(b);
    }
    side->addStretch();

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(Pages, 1);
    body->addLayout(left, 1);
    body->addLayout(side);
    setLayout(body);

    // A change to the fee items refreshes the piece price column and the kind box straight away.
    m_contract.feeItemsChanged = [this] { showKind(); };
    // While the window is open, any change to the units catalogue reopens the contract's units
    // list.
    m_unitsSubscription = CatalogueChanges::instance().subscribe(
        CatalogueChanges::Catalogue::Units, 0, [this] { m_contract.reopenUnits(); });
    showKind();
    resize(720, 460);
}

TFormNblwht::~TFormNblwht()
{
    // Unsubscribing first stops the lambda, which captures this, from running on a destroyed
    // window.
    CatalogueChanges::instance().unsubscribe(m_unitsSubscription);
    // Contracts saved or deleted here are offered on the open bills.
    labourcontract::announceChanged(m_contract.data());
}

void TFormNblwht::showKind()
{
    // m_piecePrice is null only if the column loop found no fybz column.
    if (m_piecePrice)
        m_piecePrice->SetReadOnly(m_contract.piecePriceReadOnly());
    // The kind box is disabled while the contract reports its kind as fixed.
    KindBox->setEnabled(!m_contract.kindFixed());
}

void TFormNblwht::findClick()
{
    // The picker is created once, parented to this window, and then reused, keeping its list
    // between searches.
    if (!m_finder)
        m_finder = new TFormNblwhtList(m_data, this);
    // A cancelled search, or a pick without a positive number, loads nothing; showKind() runs in
    // either case.
    if (showModal(*m_finder) == PickerDialog::Picked && m_finder->NbhtBh > 0)
        m_contract.LoadContract(m_finder->NbhtBh);
    showKind();
}

void TFormNblwht::newClick()
{
    // Key 0 stands for a new contract, since the picker never returns a number below 1.
    m_contract.LoadContract(0);
    showKind();
}

void TFormNblwht::removeClick()
{
    // After a successful delete, the picker (if one was made) reloads so the removed contract
    // drops from its list.
    if (m_contract.remove() && m_finder)
        m_finder->Reload();
    showKind();
}

void TFormNblwht::saveClick()
{
    // A successful save closes the window, which then deletes itself. A failed save leaves the
    // window open.
    if (m_contract.save())
        close();
}

void TFormNblwht::previewClick()
{
    // Preview needs an open header row; design does not check for one.
    if (!m_contract.ADO_ZZ().active())
        return;
    m_contract.handReport();
    m_data.PreviewReport(99901, this);
}

void TFormNblwht::designClick()
{
    // Both report commands hand the contract to the report first and use report number 99901.
    m_contract.handReport();
    m_data.DesignReport(99901, this);
}
