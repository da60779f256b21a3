/*
 * Builds the advanced bill search: three tabs of contract, bill and material conditions above a
 * result grid. When the operator runs a search, conditions() gathers every control into
 * billsearch::Conditions. prepareRun() turns those conditions into a statement, or shows the
 * refusal and sends the operator to the control at fault. afterRun() trims the extra row that
 * shows the limit was reached and names bills whose pieces cannot be read. A double click opens
 * the current row's bill through the main window, using the window class that the kind table gives
 * for the row's kind.
 */
#include "billsearchwindow.h"

#include "billfigures.h"
#include "clock.h"
#include "datasetsource.h"
#include "datebox.h"
#include "documentopener.h"
#include "grid.h"
#include "messages.h"
#include "printedtemplates.h"
#include "tdata.h"
#include "tmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// A tab's rows of a caption and its control, two to a row.
class TabRows
{
public:
    TabRows() : m_page(new QWidget), m_grid(new QGridLayout(m_page))
    {
        // Only the control columns stretch, so the captions keep their natural width when the tab
        // widens.
        m_grid->setColumnStretch(1, 1);
        m_grid->setColumnStretch(3, 1);
    }

    QWidget *page() const { return m_page; }
    template <class Control> Control *add(const QString &caption, Control *control)
    {
        // Controls fill two to a row, left then right. For example, the third control (m_count 2)
        // lands in row 1 with its caption in column 0 and itself in column 1, and the fourth goes
        // to columns 2 and 3 of the same row.
        const int row = m_count / 2, column = m_count % 2 * 2;
        m_grid->addWidget(new QLabel(caption), row, column);
        m_grid->addWidget(control, row, column + 1);
        ++m_count;
        return control;
    }
    // This goes at row m_count/2+1, below every row added so far, and spans all four columns. It
    // should be called after the last add(), because a later add() could land on the same row.
    void addBelow(QWidget *widget) { m_grid->addWidget(widget, m_count / 2 + 1, 0, 1, 4); }
    void addBelow(QLayout *layout) { m_grid->addLayout(layout, m_count / 2 + 1, 0, 1, 4); }

private:
    QWidget *m_page;
    QGridLayout *m_grid;
    int m_count = 0;
};

QLineEdit *lineEdit()
{
    auto *edit = new QLineEdit;
    edit->setMinimumWidth(180);
    return edit;
}

QComboBox *textList()
{
    auto *box = new QComboBox;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(15);
    box->setMinimumWidth(180);
    return box;
}

// The first column of every row, trimmed.
QStringList texts(const ResultSet &rows)
{
    QStringList out;
    for (const QVariantList &row : rows.rows)
        out << row.value(0).toString().trimmed();
    return out;
}

} // namespace

TFormcldjgjcao::TFormcldjgjcao(Tdata &data, Tmain *main, QWidget *parent)
    : ListReportWindow(data, {"材料单据高级查找", "查找", "关闭"},
                       {{"djbh", "单据编号"},
                        {"rq", "日期"},
                        {"kpr", "开票人"},
                        {"clmc", "材料名称"},
                        {"clgg", "材料规格"},
                        GridColumn{"sl", "件数"}.holding(Figure::Quantity),
                        {"htbh", "合同编号"},
                        {"gcmc", "工程名称", Footer::Count}},
                       printedtemplates::BillSearch, parent),
      Results(ListQuery()), m_main(main)
{
    m_tabs = new QTabWidget;
    m_tabs->addTab(buildContractTab(), QStringLiteral("合同信息"));
    m_tabs->addTab(buildBillTab(), QStringLiteral("单据信息"));
    m_tabs->addTab(buildMaterialTab(), QStringLiteral("材料规格"));
    filterBar()->addWidget(m_tabs);

    auto *note = new QLabel(QStringLiteral("注：双击查询结果信息，就可以直接调出单据！"));
    // The note goes into the window's column only when the base window lays itself out with a
    // QVBoxLayout; otherwise the note is not placed.
    if (auto *column = qobject_cast<QVBoxLayout *>(layout()))
        column->insertWidget(2, note);
    connect(QLDBGrid1, &QAbstractItemView::doubleClicked, this, &TFormcldjgjcao::OpenCurrentBill);

    // Each of the five toggles re-runs followChecks, so the date and quantity controls stay
    // enabled exactly when their check is on. The call after the loop sets their starting state.
    for (QAbstractButton *button :
         QList<QAbstractButton *>{CheckDate, CheckSl, RadioDy, RadioXy, RadioDeng})
        connect(button, &QAbstractButton::toggled, this, &TFormcldjgjcao::followChecks);
    followChecks();
    resize(1040, 620);
}

QWidget *TFormcldjgjcao::buildContractTab()
{
    TabRows rows;
    EditDwmc = rows.add(QStringLiteral("单位名称"), lineEdit());
    EditHtbh = rows.add(QStringLiteral("合同编号"), lineEdit());
    EditGcmc = rows.add(QStringLiteral("工程名称"), lineEdit());
    EditGcdz = rows.add(QStringLiteral("工程地址"), lineEdit());
    EditLxr = rows.add(QStringLiteral("工程负责人"), lineEdit());
    rows.addBelow(new QLabel(QStringLiteral(
        "注：系统支持模糊匹配查找，查找时只需要输入相关的部份信息就可以完成查找！")));
    return rows.page();
}

QWidget *TFormcldjgjcao::buildBillTab()
{
    TabRows rows;
    ComboDjlx = rows.add(QStringLiteral("单据类型"), new QComboBox);
    for (int lx : billsearch::typeListOrder()) {
        const billsearch::Kind *kind = billsearch::kindOf(lx);
        // The combo's item data carries the code that conditions() reads back. A code that
        // kindOf() does not know shows as "全部".
        ComboDjlx->addItem(kind ? QString::fromUtf8(kind->typeItem) : QStringLiteral("全部"), lx);
    }
    ComboDjlx->setCurrentIndex(0);
    EditDjbh = rows.add(QStringLiteral("单据编号"), lineEdit());
    EditCph = rows.add(QStringLiteral("车牌号"), lineEdit());
    EditKpr = rows.add(QStringLiteral("开票人"), lineEdit());

    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("开票时间")));
    DateStart = datebox::create(Clock::today());
    DateEnd = datebox::create(Clock::today());
    dates->addWidget(DateStart);
    dates->addWidget(new QLabel(QStringLiteral("至")));
    dates->addWidget(DateEnd);
    CheckDate = new QCheckBox(QStringLiteral("选中"));
    dates->addWidget(CheckDate);
    dates->addStretch();
    rows.addBelow(dates);
    return rows.page();
}

QWidget *TFormcldjgjcao::buildMaterialTab()
{
    TabRows rows;
    ComboClmc = rows.add(QStringLiteral("材料名称"), textList());
    ComboClgg = rows.add(QStringLiteral("材料规格"), textList());
    // This query is not guarded the way loadSpecifications() guards its own, so a failure here
    // propagates out of the constructor.
    const QStringList names =
        texts(m_data.RADO().query(QStringLiteral("select clmc from clmc order by cl_bh")));
    ComboClmc->addItems(names);
    // The material box starts blank, but the specification list is filled for the first material
    // in the list. When there are no materials, names.value(0) is empty and the specification
    // query runs with an empty name.
    ComboClmc->setCurrentIndex(-1);
    loadSpecifications(names.value(0));
    connect(ComboClmc, &QComboBox::textActivated, this, &TFormcldjgjcao::loadSpecifications);

    GroupSl = new QGroupBox(QStringLiteral("材料数量"));
    auto *numbers = new QHBoxLayout(GroupSl);
    const struct {
        billsearch::Comparison comparison;
        const char *caption;
        QRadioButton **radio;
        QLineEdit **number;
    } choices[] = {{billsearch::Comparison::Greater, "大于", &RadioDy, &EditDy},
                   {billsearch::Comparison::Less, "小于", &RadioXy, &EditXy},
                   {billsearch::Comparison::Equal, "等于", &RadioDeng, &EditDeng}};
    for (const auto &choice : choices) {
        auto *radio = *choice.radio = new QRadioButton(QString::fromUtf8(choice.caption));
        auto *number = *choice.number = new QLineEdit;
        number->setMaximumWidth(90);
        numbers->addWidget(radio);
        numbers->addWidget(number);
        m_quantityChoices.append({choice.comparison, radio, number});
    }
    // The radio buttons share the group box as their parent, so checking one unchecks the others.
    // The search therefore starts on "大于".
    RadioDy->setChecked(true);
    CheckSl = new QCheckBox(QStringLiteral("选中"));
    auto *quantity = new QHBoxLayout;
    quantity->addWidget(GroupSl);
    quantity->addWidget(CheckSl);
    quantity->addStretch();
    rows.addBelow(quantity);
    return rows.page();
}

void TFormcldjgjcao::followChecks()
{
    DateStart->setEnabled(CheckDate->isChecked());
    DateEnd->setEnabled(CheckDate->isChecked());
    const bool byQuantity = CheckSl->isChecked();
    GroupSl->setEnabled(byQuantity);
    // A number edit is enabled only when the quantity check is on and its own comparison is the
    // one chosen, so only that edit's text reaches conditions().
    for (const QuantityChoice &choice : m_quantityChoices)
        choice.number->setEnabled(byQuantity && choice.radio->isChecked());
}

void TFormcldjgjcao::loadSpecifications(const QString &material)
{
    // The list is cleared first. A query that throws therefore leaves it empty after the error
    // message, not holding the previous material's specifications.
    ComboClgg->clear();
    try {
        ComboClgg->addItems(texts(m_data.RADO().query(
            QStringLiteral("select clgg from clbz join clmc on clbz.cl_bh=clmc.cl_bh "
                           "where clmc.clmc=:clmc order by clbz.clgg_bh"),
            {{QStringLiteral("clmc"), material.trimmed()}})));
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromUtf8(e.what()));
    }
    // No specification is preselected. Whatever the operator picks or types is taken from
    // currentText() when the search runs.
    ComboClgg->setCurrentIndex(-1);
}

billsearch::Conditions TFormcldjgjcao::conditions() const
{
    billsearch::Conditions c;
    c.lx = ComboDjlx->currentData().toInt();
    c.customer = EditDwmc->text();
    c.contractNumber = EditHtbh->text();
    c.project = EditGcmc->text();
    c.siteAddress = EditGcdz->text();
    c.contact = EditLxr->text();
    c.billNumber = EditDjbh->text();
    c.maker = EditKpr->text();
    c.plate = EditCph->text();
    c.byDate = CheckDate->isChecked();
    c.from = DateStart->date();
    c.to = DateEnd->date();
    c.material = ComboClmc->currentText();
    c.specification = ComboClgg->currentText();
    c.byQuantity = CheckSl->isChecked();
    const QuantityChoice &quantity = chosenQuantity();
    c.comparison = quantity.comparison;
    // Only the chosen comparison's edit supplies the quantity; the texts in the other two edits
    // are ignored.
    c.quantity = quantity.number->text();
    return c;
}

const TFormcldjgjcao::QuantityChoice &TFormcldjgjcao::chosenQuantity() const
{
    // This returns the first checked choice. If none is checked it falls back to the first entry,
    // "大于". The list is filled in the constructor, so first() always has an entry.
    for (const QuantityChoice &choice : m_quantityChoices)
        if (choice.radio->isChecked())
            return choice;
    return m_quantityChoices.first();
}

QWidget *TFormcldjgjcao::controlOf(billsearch::Refusal::Control control) const
{
    switch (control) {
    case billsearch::Refusal::Control::StartDate:
        return DateStart;
    case billsearch::Refusal::Control::EndDate:
        return DateEnd;
    case billsearch::Refusal::Control::Quantity:
        break;
    }
    // A quantity refusal points at the number edit of the comparison currently chosen.
    return chosenQuantity().number;
}

std::optional<BoundStatement> TFormcldjgjcao::prepareRun()
{
    // statement() answers either a refusal or a bound statement. On a refusal, no statement goes
    // back to the base window, and the operator lands on the tab that holds the offending control,
    // with focus in that control.
    auto result = billsearch::statement(conditions());
    if (const auto *refused = std::get_if<billsearch::Refusal>(&result)) {
        Messages::warning(this, refused->message);
        QWidget *control = controlOf(refused->control);
        for (int i = 0; i < m_tabs->count(); ++i)
            if (m_tabs->widget(i)->isAncestorOf(control))
                m_tabs->setCurrentIndex(i);
        control->setFocus();
        return std::nullopt;
    }
    return std::get<BoundStatement>(std::move(result));
}

// The statement fetches one line past the limit to tell that more match: it is not shown. A bill
// whose listed pieces are not a number is named: the list shows them empty.
void TFormcldjgjcao::afterRun()
{
    // The row past the limit is deleted before the unreadable-bill check, so it is never named in
    // that check. For example, with RowLimit rows plus one returned, the last row is deleted and
    // RowLimit rows stay shown, with the cursor back on the first.
    const bool cut = Results.recordCount() > billsearch::RowLimit;
    if (cut) {
        Results.last();
        Results.deleteRecord();
        Results.first();
    }
    const QStringList named = billsearch::unreadableBills(m_data.RADO(), Results);
    if (!named.isEmpty())
        Messages::error(this, billfigures::unreadableMessage(named, billfigures::Stops::Show));
    if (cut)
        Messages::info(this, billsearch::rowLimitMessage());
}

void TFormcldjgjcao::handReport()
{
    Report &report = m_data.NewReport();
    // The report gets the current result rows as a single data set under this name.
    report.addDataSet(QStringLiteral("高级查找统计结果"), reportSourceOf(Results));
}

void TFormcldjgjcao::OpenCurrentBill()
{
    // A missing main window, a closed list or an empty list all leave the double click doing
    // nothing.
    if (!m_main || !Results.active() || Results.isEmpty())
        return;
    const int djBh = Results.fieldByName(QStringLiteral("dj_bh"))->asInteger();
    const billsearch::Kind *kind =
        billsearch::kindOf(Results.fieldByName(QStringLiteral("lx"))->asInteger());
    // A row whose bill number is 0, or whose type code has no kind, opens nothing.
    if (djBh == 0 || !kind)
        return;
    // The kind's window is the command that opens it, so a kind opens here once it is
    // registered.
    openDocument(*m_main, QString::fromLatin1(billkinds::of(kind->bill).windowClass), djBh);
}
