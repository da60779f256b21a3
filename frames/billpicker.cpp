/*
 * Builds the bill pickers' search controls and turns each choice the operator makes into a reload
 * of the shared query ADO_mx(). The two radio groups feed applyList, which binds an operator
 * pattern and a date range by position into ListSql. The number box runs NumberSql, and the
 * advanced page runs AdvancedSql or DateSql through run, which binds by name. Each load records a
 * Mode, and a list load also records the group items it applied, so a click on the item already
 * shown is ignored only while the list is up. A subclass constructor picks layOutPages or
 * layOutGroupsOnTop, and takeCurrentRow hands the picked row's key to SelectedDjBh.
 */
#include "billpicker.h"

#include "clock.h"
#include "datebox.h"
#include "grid.h"
#include "messages.h"
#include "searchpattern.h"
#include "tdata.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// Each radio button's id is its index in `items`, so checkedId() equals the item's position: "本月"
// in the date group has id 1. The group is handed back through the reference and parented to
// `owner`, not to the box. The first button starts checked, so `items` must hold at least one
// entry.
QGroupBox *radioBox(QObject *owner, const QString &caption, const QStringList &items,
                    QButtonGroup *&group)
{
    auto *box = new QGroupBox(caption);
    auto *layout = new QHBoxLayout(box);
    group = new QButtonGroup(owner);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.at(i));
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    group->button(0)->setChecked(true);
    return box;
}

// Compares without case, so run binds only the values whose names the caller's SQL text actually
// declares.
bool namesParameter(const Query &query, const QString &name)
{
    return query.paramNames().contains(name, Qt::CaseInsensitive);
}

} // namespace

BillPickerBase::BillPickerBase(Tdata &data, const QList<GridColumn> &columns, bool allEndsToday,
                               QWidget *parent)
    : PickerDialog(data.RADO(), QStringLiteral("选单"), QStringLiteral("选中"), columns, parent),
      m_data(data), m_allEndsToday(allEndsToday)
{
    // Centres the dialog over the calling window when there is one; without a parent it keeps its
    // default place.
    if (parent && parent->window())
        move(parent->window()->geometry().center() - rect().center());
    // Both boxes are built here but placed only by the layout a subclass chooses. Their ids match
    // the cases of operatorPattern and dateRange.
    m_operatorBox = radioBox(this, QStringLiteral("操作员"),
                             {QStringLiteral("本人"), QStringLiteral("全部")}, rgOperator);
    m_dateBox = radioBox(this, QStringLiteral("日期"),
                         {QStringLiteral("当天"), QStringLiteral("本月"), QStringLiteral("本年"),
                          QStringLiteral("全部")},
                         rgDate);
    EditNumber = new QLineEdit;
    btnNumberFind = new QPushButton(QStringLiteral("查找"));
    // Not auto-default, so this button never becomes the dialog's default and Enter in another
    // field does not press it.
    btnNumberFind->setAutoDefault(false);
    // idClicked fires even on a click on the already checked button; the click handlers filter
    // that case out.
    connect(rgOperator, &QButtonGroup::idClicked, this, &BillPickerBase::OperatorClick);
    connect(rgDate, &QButtonGroup::idClicked, this, &BillPickerBase::DateClick);
    connect(btnNumberFind, &QPushButton::clicked, this, &BillPickerBase::NumberFindClick);
}

// Maps a date item to an inclusive range. For the month, the range runs from the 1st to the day
// before the next month's 1st: a mid-February day in a leap year gives the 1st to the 29th. For
// the year, it runs from 1 January to 31 December. Any other id starts at m_allStart and ends
// today when m_allEndsToday is set, otherwise on a fixed far date.
std::pair<QDate, QDate> BillPickerBase::dateRange(int item, const QDate &today) const
{
    switch (item) {
    case 0:
        return {today, today};
    case 1: {
        const QDate first(today.year(), today.month(), 1);
        return {first, first.addMonths(1).addDays(-1)};
    }
    case 2:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    default:
        return {m_allStart, m_allEndsToday ? today : QDate(2085, 1, 1)};
    }
}

// Item 0 gives the login name escaped, so LIKE matches its wildcard characters literally. Any
// other item gives a lone '%', which matches every maker.
QString BillPickerBase::operatorPattern(int item) const
{
    return item == 0 ? SearchPattern::escaped(m_data.loginState().CurUserName)
                     : QStringLiteral("%");
}

void BillPickerBase::run(const QString &sql, const QList<std::pair<QString, QVariant>> &values,
                         Mode mode)
{
    // The query is closed before its text changes. Values whose names the text lacks are skipped,
    // so one value list can serve both AdvancedSql and DateSql, which declares only the two dates.
    ADO_mx().close();
    ADO_mx().setSql(sql);
    for (const auto &[name, value] : values)
        if (namesParameter(ADO_mx(), name))
            ADO_mx().setParam(name, value);
    ADO_mx().open();
    // The mode is set after open, so if open throws, the previous mode stays.
    m_mode = mode;
}

// The list with both groups' current choices. The parameters are bound by position.
void BillPickerBase::applyList()
{
    // Both groups are read before loading, so the items recorded at the end are the ones this load
    // applied.
    const int operatorItem = rgOperator->checkedId();
    const int dateItem = rgDate->checkedId();
    const auto [start, end] = dateRange(dateItem, Clock::today());
    ADO_mx().close();
    ADO_mx().setSql(ListSql);
    const QStringList names = ADO_mx().paramNames();
    // This order is the binding order: the first declared parameter gets the operator pattern, the
    // second the start and the third the end. Extra names stay unbound and extra values are
    // dropped.
    const QVariantList values{operatorPattern(operatorItem), start, end};
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        ADO_mx().setParam(names.at(i), values.at(i));
    ADO_mx().open();
    m_mode = Mode::List;
    // These are recorded only after a successful open, so after a failed load a click on the same
    // item tries again.
    m_operatorItem = operatorItem;
    m_dateItem = dateItem;
}

void BillPickerBase::OpenList()
{
    // Both groups are reset to their first items even after earlier use, then the list loads.
    rgOperator->button(0)->setChecked(true);
    rgDate->button(0)->setChecked(true);
    applyList();
}

void BillPickerBase::LocateBill(int djBh)
{
    // Locates only on an open query; otherwise nothing happens. The key is matched in m_keyField,
    // which is "dj_bh" unless a subclass sets another.
    if (ADO_mx().active())
        ADO_mx().locate(m_keyField, {djBh});
}

void BillPickerBase::OperatorClick()
{
    // Skips only while the list is shown with this same item; after a search, a click on the
    // checked item reloads the list.
    if (m_mode == Mode::List && rgOperator->checkedId() == m_operatorItem)
        return;
    guarded([this] { applyList(); });
}

void BillPickerBase::DateClick()
{
    if (m_mode == Mode::List && rgDate->checkedId() == m_dateItem)
        return;
    guarded([this] { applyList(); });
}

void BillPickerBase::NumberFindClick()
{
    // Only a truly empty edit is ignored; text made of spaces is not trimmed and is searched as
    // typed.
    if (EditNumber->text().isEmpty())
        return;
    const QString pattern = SearchPattern::contains(EditNumber->text());
    guarded([this, &pattern] {
        ADO_mx().close();
        ADO_mx().setSql(NumberSql);
        const QStringList names = ADO_mx().paramNames();
        // Only the first declared parameter is bound, with the "contains" pattern of the typed
        // text.
        if (!names.isEmpty())
            ADO_mx().setParam(names.first(), pattern);
        ADO_mx().open();
        m_mode = Mode::Search;
    });
}

bool BillPickerBase::takeCurrentRow()
{
    // A row whose key reads as 0 is not taken, and SelectedDjBh then keeps its earlier value.
    const int key = int(ADO_mx().fieldByName(m_keyField)->asInteger());
    if (key == 0)
        return false;
    SelectedDjBh = key;
    return true;
}

void BillPickerBase::clearResult()
{
    // 0 stands for no bill chosen; takeCurrentRow never stores 0.
    SelectedDjBh = 0;
}

void BillPickerBase::layOutPages(const QString &numberCaption)
{
    auto *tabs = new QTabWidget;
    auto *listPage = new QWidget;
    auto *listLayout = new QHBoxLayout(listPage);
    listLayout->addWidget(operatorBox());
    listLayout->addWidget(dateBox(), 1);
    tabs->addTab(listPage, QStringLiteral("查询"));

    auto *advancedPage = new QWidget;
    auto *advanced = new QGridLayout(advancedPage);
    EditHtbh = new QLineEdit;
    EditKhqc = new QLineEdit;
    EditGcmc = new QLineEdit;
    EditLxr = new QLineEdit;
    const QDate today = Clock::today();
    // The advanced dates start as the 730 days before today, through today.
    DateStart = datebox::create(today.addDays(-730));
    DateEnd = datebox::create(today);
    btnAdvancedFind = new QPushButton(QStringLiteral("查找"));
    btnAdvancedFind->setAutoDefault(false);
    const QList<std::pair<QString, QWidget *>> fields{
        {QStringLiteral("合同编号"), EditHtbh},  {QStringLiteral("客户名称"), EditKhqc},
        {QStringLiteral("工程名称"), EditGcmc},  {QStringLiteral("联系人"), EditLxr},
        {QStringLiteral("开始时间"), DateStart}, {QStringLiteral("至"), DateEnd}};
    // Fields are placed two to a grid row: field i goes to row i/2, its label to column (i%2)*2
    // and its widget to the next column. For example, i=3 ("联系人") lands in row 1, columns 2 and 3.
    // The find button then sits at row 2, column 4, beside the date pair.
    for (int i = 0; i < fields.size(); ++i) {
        advanced->addWidget(new QLabel(fields.at(i).first), i / 2, (i % 2) * 2);
        advanced->addWidget(fields.at(i).second, i / 2, (i % 2) * 2 + 1);
    }
    advanced->addWidget(btnAdvancedFind, 2, 4);
    tabs->addTab(advancedPage, QStringLiteral("高级查询"));

    auto *numberPage = new QWidget;
    auto *number = new QHBoxLayout(numberPage);
    number->addWidget(new QLabel(numberCaption));
    number->addWidget(EditNumber, 1);
    number->addWidget(btnNumberFind);
    tabs->addTab(numberPage, QStringLiteral("快速单据定位"));
    searchArea()->addWidget(tabs);

    connect(btnAdvancedFind, &QPushButton::clicked, this, &BillPickerBase::AdvancedFindClick);
    // Enter in any of the four text edits runs the advanced search, as the button does. The date
    // edits are not connected.
    for (QLineEdit *edit : {EditHtbh, EditKhqc, EditGcmc, EditLxr})
        connect(edit, &QLineEdit::returnPressed, this, &BillPickerBase::AdvancedFindClick);
    connect(EditNumber, &QLineEdit::returnPressed, this, &BillPickerBase::NumberFindClick);
}

void BillPickerBase::layOutGroupsOnTop(const QString &numberCaption)
{
    // Dates come first and take the stretch. No advanced page is built here, so the advanced edits
    // stay null on such pickers.
    auto *groups = new QHBoxLayout;
    groups->addWidget(dateBox(), 1);
    groups->addWidget(operatorBox());
    searchArea()->addLayout(groups);
    auto *number = new QHBoxLayout;
    number->addWidget(new QLabel(numberCaption));
    number->addWidget(EditNumber, 1);
    number->addWidget(btnNumberFind);
    // The quick locate lies below the list.
    static_cast<QVBoxLayout *>(layout())->insertLayout(2, number);
}

void BillPickerBase::AdvancedFindClick()
{
    // A start after the end is refused before any query runs; equal dates pass.
    if (DateEnd->date() < DateStart->date()) {
        Messages::error(this, QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！"));
        return;
    }
    const QList<std::pair<QString, QLineEdit *>> texts{{QStringLiteral("_htbh"), EditHtbh},
                                                       {QStringLiteral("_gcmc"), EditGcmc},
                                                       {QStringLiteral("_khqc"), EditKhqc},
                                                       {QStringLiteral("_lxr"), EditLxr}};
    QList<std::pair<QString, QVariant>> values{{QStringLiteral("kssj"), DateStart->date()},
                                               {QStringLiteral("jssj"), DateEnd->date()}};
    bool allEmpty = true;
    for (const auto &[name, edit] : texts) {
        const QString trimmed = edit->text().trimmed();
        // Each text is trimmed before its pattern is made. An empty text is still bound, as a
        // "contains" pattern of nothing.
        allEmpty = allEmpty && trimmed.isEmpty();
        values.append({name, SearchPattern::contains(trimmed)});
    }
    // DateSql serves only when all four texts are empty and the caller gave one; otherwise
    // AdvancedSql runs with the same values.
    const bool byDate = allEmpty && !DateSql.isEmpty();
    guarded([&] { run(byDate ? DateSql : AdvancedSql, values, Mode::Search); });
}

TFormSelectDjbh::TFormSelectDjbh(Tdata &data, QWidget *parent)
    : BillPickerBase(data,
                     {{"djbh", "单据编号"},
                      {"rq", "日期"},
                      {"kpr", "开票人"},
                      {"htbh", "合同编号"},
                      {"khmc", "客户名称"},
                      {"gcmc", "工程名称"}},
                     false, parent)
{
    layOutPages(QStringLiteral("快速定位（凭证编号）"));
    // Footer row: the first column shows a fixed caption and the second counts the listed rows.
    TQLColumn *number0 = grid()->Columns()[0];
    number0->Footer()->SetValueType(fvtStaticText);
    number0->Footer()->SetValue(QStringLiteral("单据数："));
    grid()->Columns()[1]->Footer()->SetValueType(fvtCount);
    grid()->SetFooterRowCount(1);
}

TFormSelect_Ck_DJ::TFormSelect_Ck_DJ(Tdata &data, QWidget *parent)
    : BillPickerBase(data,
                     {{"djbh", "单据编号"},
                      {"rq", "日期"},
                      {"kpr", "开票人"},
                      {"ckmc", "仓库名称"},
                      {"jsr", "经手人"},
                      {"bz", "备注"}},
                     true, parent)
{
    // `true` above makes "全部" end today. With the groups on top, this picker has no advanced
    // search.
    layOutGroupsOnTop(QStringLiteral("快速定位（单据编号）"));
}
