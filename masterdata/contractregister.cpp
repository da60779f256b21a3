/*
 * A lease contract register window: a ContractWindow over a LeaseContract that it owns. Its pages
 * cover the project, fees, rent and loss prices, lessee, guarantor, other terms and dated rents.
 * Single-value fields are bound through FieldLinks. The rent, loss-price and dated-rent lists each
 * appear in a grid with its own navigator bar. The grids become editable only while opened() says
 * the contract is open, and Ctrl+D deletes from the grid that has focus. The dated grid's date
 * cells are edited by hidden date pickers that write into the current dated row.
 */
#include "contractregister.h"

#include "clock.h"
#include "dataseterror.h"
#include "datebox.h"
#include "fieldlinks.h"
#include "grid.h"
#include "gridcolumnsetup.h"
#include "gridlookup.h"
#include "messages.h"
#include "printedtemplates.h"
#include "tdata.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Captions the register shows in red: the fields an operator is expected to fill.
const QStringList redCaptions{"合同编号", "单位名称", "签订日期", "承租日期", "工程名称",
                              "工程地址", "联系人",   "联系手机", "联系电话", "身份证",
                              "上车费",   "卸车费",   "运费",     "最低运输", "袋费",
                              "递增租费", "材料押金", "滞纳金",   "结算周期"};

using contractpages::dayCountItems;
using contractpages::deliveryItems;
using contractpages::Line;
using contractpages::note;

// Every page of this window uses the same red captions.
QWidget *linesPage(const QList<Line> &lines, const std::function<QWidget *(const QString &)> &make,
                   const QString &footer = QString())
{
    return contractpages::linesPage(lines, redCaptions, make, footer);
}

// The choices of the returned-material rule (sl_clxt) offered on the "其它" page.
const QStringList returnRuleItems{
    "所收材料必须规格相同，并且数量不可以多收！", "所收材料必须规格相同，但是数量可以多收！",
    "所收材料必须名称相同，并且数量不可以多收！", "所收材料必须名称相同，但是数量可以多收！",
    "针对租入合同（转租业务），材料收发无限制"};

} // namespace

// Makes a new LeaseContract for the window and hands it to the constructor that owns it.
TFormhtList::TFormhtList(Tdata &data, QWidget *parent)
    : TFormhtList(data, std::make_unique<LeaseContract>(data), parent)
{
}

// The contract is made before the window, which keeps a reference to it.
TFormhtList::TFormhtList(Tdata &data, std::unique_ptr<LeaseContract> contract, QWidget *parent)
    : ContractWindow(
          data, *contract,
          {QStringLiteral("租赁合同"),
           {1000, 640},
           QStringLiteral("单位名称"),
           true,
           {{QStringLiteral("打印预览"), QStringLiteral("报表设计"), printedtemplates::Contract}},
           AfterSave::PagesOpen,
           DocumentWindow::CloseQuestion::ButtonAndBox},
          parent),
      m_contract(std::move(contract))
{
    // The window gets one preview and one design button, those of the single template listed
    // above.
    btnPreview = previewButtons.first();
    btnDesign = designButtons.first();
    // Tabs are added in a fixed order, and pages->widget(p) and setPlace find pages by index, so
    // this order must match the page numbers used below.
    pages->addTab(buildProjectPage(), QStringLiteral("工程资料"));
    pages->addTab(buildFeesPage(), QStringLiteral("杂费"));
    pages->addTab(buildPricesPage(), QStringLiteral("租、修、赔偿标准"));
    contractpages::addPartyPages(*pages, links(), m_parties);
    pages->addTab(buildOtherPage(), QStringLiteral("其它"));
    pages->addTab(buildDatedPage(), QStringLiteral("分段租、修、赔偿标准"));
    // Only these five pages are editable parts. The price and dated grids are switched instead by
    // opened().
    for (int p : {Project, Fees, Lessee, Guarantor, Other})
        addEditablePart(pages->widget(p));
    // buildNavigator fills navigators, so this loop must run after the price and dated pages are
    // built.
    for (QWidget *bar : std::as_const(navigators))
        addSavingPart(bar);
    // Ties each contract place to the page, and where one is given the edit, that shows it.
    setPlace(LeaseContract::Place::ProjectName, Project, links().editOf(QStringLiteral("gcmc")));
    setPlace(LeaseContract::Place::ProjectAddress, Project, links().editOf(QStringLiteral("gcdz")));
    setPlace(LeaseContract::Place::Lessee, Lessee);
    setPlace(LeaseContract::Place::Guarantor, Guarantor);
    setPlace(LeaseContract::Place::Cycle, Fees, links().editOf(QStringLiteral("jszq")));
    setPlace(LeaseContract::Place::ReturnRule, Other, links().editOf(QStringLiteral("sl_clxt")));

    commandColumn()->addWidget(new QLabel(QStringLiteral("提示：")));
    commandColumn()->addWidget(new QLabel(QStringLiteral("Ctrl+d   删除行")));
    contractpages::addAttention(
        *commandColumn(),
        QStringLiteral("注意：\n你如果设置权限为只有系统管理员可以修改，那么其它用户在查看合同"
                       "时，不能修改合同，如果你想让每个具有查看功能的人，都可以修改合同，"
                       "请设置合同修改权限"));
    // Runs only once every page, part and place is in place.
    start();
}

TFormhtList::~TFormhtList() = default;

QWidget *TFormhtList::buildProjectPage()
{
    // The three dates get date edits, the contract type gets a combo with two choices, and all
    // else plain text.
    auto make = [this](const QString &field) -> QWidget * {
        if (field == QLatin1String("qdsj") || field == QLatin1String("czsj") ||
            field == QLatin1String("jssj"))
            return links().date(field);
        if (field == QLatin1String("htlx"))
            return links().choice(field, {QStringLiteral("转租"), QStringLiteral("租出")});
        return links().text(field);
    };
    return linesPage(
        {{"签订日期", "qdsj"},
         {"承租日期", "czsj"},
         {"至", "jssj"},
         {"工程名称", "gcmc"},
         {"工程地址", "gcdz"},
         {"邮编", "yb"},
         {"联系人", "lxr", "（工地的联系人）"},
         {"身份证", "sfzhm"},
         {"联系手机", "lxsj"},
         {"联系电话", "lxdh"},
         {"传真", "fax"},
         {"工程造价", "gczj"},
         {"合同类型", "htlx", "转租-针对租赁公司与租赁公司之间\n租出-针对租赁公司与工地之间"}},
        make);
}

QWidget *TFormhtList::buildFeesPage()
{
    return linesPage(
        {{"上车费", "scf", "元/吨"},
         {"卸车费", "xcf", "元/吨"},
         {"运费", "clyf", "元/吨"},
         {"最低运输", "yszddw", "吨（如果不足最低运输吨数，按最低运输吨数算）"},
         {"袋费", "df", "元/只"},
         {"递增租费", "tzzf", "按租费的百分比算（针对超过约租期限而发生的租费）"},
         {"材料押金", "yjbfb", "按约租价值百分比算"},
         {"滞纳金", "znjbfb"},
         {"从次月第", "znjqsrq", "日算起"},
         {"结算周期", "jszq", "月，（该参数跟滞纳金相关）"}},
        [this](const QString &field) { return links().text(field); },
        QStringLiteral("结算周期，跟租费结算有关，如果跟客户二个月算一次租费，那么需要"
                       "填写2，如果是一个月结算一次，那么需要填写1！注意：不管是选择周"
                       "期几，还是一样可以打印租费单清单，但会影响滞纳金的计算与欠汇总"
                       "表。"));
}

QWidget *TFormhtList::buildOtherPage()
{
    auto make = [this](const QString &field) -> QWidget * {
        if (field == QLatin1String("zdtdfs"))
            return links().choice(field, deliveryItems);
        if (field == QLatin1String("jsfs"))
            return links().choice(field, dayCountItems);
        if (field == QLatin1String("sl_clxt"))
            return links().choice(field, returnRuleItems);
        if (field == QLatin1String("F_dq_mc"))
            return links().display(field);
        // The second argument is true only for the service password field fwmm.
        return links().text(field, field == QLatin1String("fwmm"));
    };
    return linesPage(
        {{"帐单投递方式", "zdtdfs"},
         {"结算方式", "jsfs"},
         {"业务发展人", "ywfzr"},
         {"内部运费标准", "F_dq_mc", "（算内部运输到工地的运费标准）"},
         {"服务密码", "fwmm", "（互联网上自助服务密码）"},
         {"Email地址", "email"},
         {"合同签订地点", "qddd"},
         {"业务提成费", "ywtcf", "（租费提成百分比）"},
         {"可收材料", "sl_clxt"},
         {"最短租赁天数", "zlztts", "（0表示没有限制，如果最短为7天，就输7）"}},
        make,
        QStringLiteral(
            "根据公司实际情况，定义合同可收材料，如果公司规定，只收跟发料相同的规格，那么"
            "只需要选择规格相同；如果充许收跟发料名称相同的材料，但规格可以不同，那么就"
            "需要选择名称相同。"));
}

// Builds a grid over `rows` from its columns. Deletion is not a grid option here: it goes through
// ctrlD or the navigator.
TQLDBGrid *TFormhtList::buildGrid(Query &rows, const QList<GridColumn> &columns)
{
    auto *grid = new TQLDBGrid;
    grid->SetDataSet(&rows);
    for (const GridColumn &c : columns) {
        TQLColumn *column = addGridColumn(*grid, c);
        // Units, charge types and categories follow the chosen material or charge.
        const QString &name = c.field;
        // These columns show the unit, type or category that follow from the chosen material or
        // charge, so the operator cannot type them.
        if (name == QLatin1String("F_jsdw") || name == QLatin1String("F_xlxm") ||
            name == QLatin1String("F_dw") || name == QLatin1String("F_lbmc"))
            column->SetReadOnly(true);
    }
    grid->SetOptionsEx(grid->OptionsEx() | dgEnterToTab | dgAllowInsert);
    // key is passed by reference, so ctrlD can set it to 0 and keep the grid from handling Ctrl+D
    // itself.
    grid->OnKeyDown = [this](TQLCustomDBGrid &g, int &key, Qt::KeyboardModifiers modifiers) {
        ctrlD(g, key, modifiers);
    };
    return grid;
}

QWidget *TFormhtList::buildNavigator(Query &rows, const std::function<void()> &remove)
{
    auto *bar = new QWidget;
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only a DataSetError is caught, and an empty one is silent, so a cancelled action shows no
    // box. Other exceptions pass on.
    const auto guarded = [this](const std::function<void()> &action) {
        try {
            action();
        } catch (const DataSetError &e) {
            if (!e.message().isEmpty())
                Messages::warning(this, e.message());
        }
    };
    // The lambdas hold rows by reference, so the query must outlive the bar. Each list belongs to
    // the contract the window owns. The delete button runs the caller's `remove`, so rent
    // deletions can go through the contract.
    const QList<std::tuple<const char *, const char *, std::function<void()>>> buttons{
        {"|◀", "第一条数据", [&rows] { rows.first(); }},
        {"◀", "前一条", [&rows] { rows.prior(); }},
        {"▶", "下一条", [&rows] { rows.next(); }},
        {"▶|", "最后一条", [&rows] { rows.last(); }},
        {"+", "插入一条", [&rows] { rows.insert(); }},
        {"−", "删除", remove},
        {"✓", "保存", [&rows] { rows.post(); }},
    };
    for (const auto &[text, hint, action] : buttons) {
        auto *button = new QToolButton;
        button->setText(QString::fromUtf8(text));
        button->setToolTip(QString::fromUtf8(hint));
        // guarded and action are copied into the connection, since the local list ends with this
        // call.
        connect(button, &QToolButton::clicked, this, [guarded, action] { guarded(action); });
        layout->addWidget(button);
    }
    layout->addStretch();
    // Collected so that the constructor can register each bar as a saving part.
    navigators << bar;
    return bar;
}

QWidget *TFormhtList::buildPricesPage()
{
    QLDBGrid1 =
        buildGrid(m_contract->rents(), {{"F_clmc", "材料名称"},
                                        GridColumn{"zjjg", "日租金"}.holding(Figure::Price),
                                        GridColumn{"yzlsl", "约租量"}.holding(Figure::Quantity),
                                        GridColumn{"jz", "单位价值"}.holding(Figure::Price),
                                        {"F_jsdw", "单位"},
                                        GridColumn{"mdsl", "每吨数量"}.holding(Figure::Price)});
    QLDBGrid2 =
        buildGrid(m_contract->lossPrices(), {{"F_clmc", "材料名称"},
                                             {"F_xlxm", "收费类型"},
                                             GridColumn{"xljg", "单价"}.holding(Figure::Price),
                                             {"F_dw", "单位"},
                                             {"F_lbmc", "类别"}});
    // Both price grids widen their columns to fill the width.
    for (TQLDBGrid *grid : {QLDBGrid1, QLDBGrid2})
        grid->SetOptionsEx(grid->OptionsEx() | dgAutoWidth);
    // Materials are found by their initials; a charge of the catalogue shows its type, unit
    // and category beside the material, so two charges of one material can be told apart.
    ColumnLookup(QLDBGrid1, 0, QStringLiteral("F_clmc"), QStringLiteral("clmc;jsdw"), 15);
    ColumnLookup(QLDBGrid2, 0, QStringLiteral("F_clmc"), QStringLiteral("clmc;xlxm;jfdw;zflb"), 15);
    auto *splitter = new QSplitter(Qt::Vertical);
    // Rent rows are removed through the contract with Removal::Navigator. Loss-price rows are
    // deleted directly from their list.
    const QList<std::tuple<QString, TQLDBGrid *, std::function<void()>>> parts{
        {QStringLiteral("租费标准（每吨数量不输时，取基础数据中材料件重量）"), QLDBGrid1,
         [this] { m_contract->removeRent(LeaseContract::Removal::Navigator); }},
        {QStringLiteral("修理费及材料费标准"), QLDBGrid2,
         [this] { m_contract->lossPrices().deleteRecord(); }}};
    for (const auto &[title, grid, remove] : parts) {
        auto *part = new QWidget;
        auto *layout = new QVBoxLayout(part);
        auto *head = new QHBoxLayout;
        head->addWidget(new QLabel(title), 1);
        // The grid was given a Query in buildGrid, so casting its data set back to Query matches
        // what was set.
        head->addWidget(buildNavigator(*static_cast<Query *>(grid->GetDataSet()), remove));
        layout->addLayout(head);
        layout->addWidget(grid, 1);
        splitter->addWidget(part);
    }
    return splitter;
}

// The picker starts hidden and carries its field's name as objectName, which eventFilter uses to
// find the cell's field.
QDateEdit *TFormhtList::buildDatePicker(const QString &field)
{
    QDateEdit *picker = datebox::create(Clock::today(), QStringLiteral("yyyy年MM月dd日"));
    picker->setObjectName(field);
    picker->installEventFilter(this);
    picker->hide();
    connect(picker, &QDateEdit::userDateChanged, this, [this, field](const QDate &day) {
        Query &rows = m_contract->datedRents();
        try {
            // A row already being edited or inserted takes the date directly. A browsing row is
            // first put into edit.
            if (rows.state() == DataSetState::Browse)
                rows.edit();
            rows.fieldByName(field)->setDate(day);
        } catch (const DataSetError &e) {
            Messages::warning(this, e.message());
        }
    });
    return picker;
}

QWidget *TFormhtList::buildDatedPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(
        note(QStringLiteral("如果设置分段计费时间请先点击修改，修改完成后保存(测试)")));
    layout->addWidget(buildNavigator(m_contract->datedRents(), [this] {
        m_contract->removeDatedRent(LeaseContract::Removal::Navigator);
    }));
    QLDBGrid3 = buildGrid(m_contract->datedRents(),
                          {{"F_clmc", "材料名称"},
                           {"ksrq", "开始日期"},
                           {"jsrq", "结束日期"},
                           GridColumn{"zjjg", "日租金"}.holding(Figure::Price),
                           GridColumn{"yzlsl", "约租量"}.holding(Figure::Quantity),
                           GridColumn{"jz", "单位价值"}.holding(Figure::Price),
                           {"F_jsdw", "单位"},
                           GridColumn{"mdsl", "每吨数量"}.holding(Figure::Price)});
    ColumnLookup(QLDBGrid3, 0, QStringLiteral("F_clmc"), QStringLiteral("clmc;jsdw"), 15);
    // Columns 1 and 2 are the start and end dates (ksrq, jsrq) in the column list above.
    for (int c : {1, 2}) {
        TQLColumn *column = QLDBGrid3->Columns().GetColumn(c);
        column->SetControlType(ctCustomControl);
        column->SetCustomControl(buildDatePicker(column->FieldName()));
    }
    layout->addWidget(QLDBGrid3, 1);
    return page;
}

// The picker shows the cell's own date when it comes up over the cell.
bool TFormhtList::eventFilter(QObject *watched, QEvent *event)
{
    auto *picker = qobject_cast<QDateEdit *>(watched);
    if (picker && event->type() == QEvent::Show) {
        Query &rows = m_contract->datedRents();
        // With the dated list closed, or the field null, the picker shows today instead.
        const Field *field = rows.active() ? rows.findField(picker->objectName()) : nullptr;
        // The signal blocker stops setDate here from writing the shown date back into the row.
        const QSignalBlocker quiet(picker);
        picker->setDate(field && !field->isNull() ? field->asDate() : Clock::today());
    }
    return QWidget::eventFilter(watched, event);
}

void TFormhtList::ctrlD(TQLCustomDBGrid &grid, int &key, Qt::KeyboardModifiers modifiers)
{
    // Other keys, Ctrl-less D and read-only grids pass untouched. Before the contract is opened,
    // no row can be deleted this way.
    if (key != Qt::Key_D || !(modifiers & Qt::ControlModifier) || grid.ReadOnly())
        return;
    // The key is consumed before the delete, even if the delete then fails.
    key = 0;
    try {
        // Rent and dated-rent rows go through the contract with Removal::CtrlD. Any other grid is
        // the loss-price grid, whose row is deleted only when the list has rows.
        if (&grid == QLDBGrid1)
            m_contract->removeRent(LeaseContract::Removal::CtrlD);
        else if (&grid == QLDBGrid3)
            m_contract->removeDatedRent(LeaseContract::Removal::CtrlD);
        else if (!m_contract->lossPrices().isEmpty())
            m_contract->lossPrices().deleteRecord();
    } catch (const std::exception &e) {
        Messages::warning(this, QString::fromStdString(e.what()));
    }
}

// All three grids follow the contract's open state together: read-only unless it is open.
void TFormhtList::opened(bool open)
{
    for (TQLDBGrid *grid : {QLDBGrid1, QLDBGrid2, QLDBGrid3})
        grid->SetReadOnly(!open);
}

// The internal freight region is shown, never chosen here.
void TFormhtList::showState()
{
    // Disabled on each state change, so the region stays read-only whatever the contract's state.
    links().editOf(QStringLiteral("F_dq_mc"))->setEnabled(false);
}

// Both picks share the one customer picker kept in m_parties.
void TFormhtList::PickLessee()
{
    m_parties.lessee();
}

void TFormhtList::PickGuarantor()
{
    m_parties.guarantor();
}
