/*
 * A single-contract overview. Picking a contract and pressing 确认 runs `Load`, which fills one
 * in-memory table per bill page, a materials summary, the late-fee account and the payments, each
 * shown in a read-only grid tab. It also lists the account's months in the month box, draws a pie
 * for one month and draws a rent and sundry-fee trend. The bill pages are matched by position:
 * `billPages()[p]`, `m_bills[p]` and the grid found by that page's caption. `DrawPie` asks
 * `m_overview`, the object `Load` last called `load` on, for its slices. A refused figure check or
 * a failed load empties the pages instead of leaving the previous contract's figures.
 */
#include "contractoverviewwindow.h"

#include "clock.h"
#include "contractchoice.h"
#include "displayformat.h"
#include "grid.h"
#include "gridcolumnsetup.h"
#include "messages.h"
#include "rentvalues.h"
#include "reportrows.h"
#include "reportwindow.h"
#include "tdata.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QPieSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

using namespace contractoverview;

namespace
{

// Shorthand for the footer kind most columns below use.
constexpr auto Sum = GridColumn::Footer::Sum;

// Money fields carry no size; the grid column displays the Money figure.
TableColumn money(const char *field, const char *caption, GridColumn::Footer footer = {})
{
    return {FieldType::Money, 0, GridColumn{field, caption, footer}.holding(Figure::Money)};
}

// `Load` builds each bill record by walking this list and reading each field by name from the
// query's result. A column added here must therefore exist in the bills query, and its position
// decides where its value lands.
const QList<TableColumn> billColumns = {
    {FieldType::Text, 15, {"djbh", "单据编号"}},
    {FieldType::Date, 0, {"rq", "日期"}},
    {FieldType::Text, 50, {"kpr", "开票人"}},
    {FieldType::Text, 50, {"ckmc", "仓库名称"}},
    {FieldType::Text, 40, {"cph", "车牌号"}},
    money("yf", "运费", Sum),
    money("scf", "上车费", Sum),
    money("xcf", "卸车费", Sum),
    {FieldType::Integer, 0, GridColumn{"cld", "袋数", Sum}.holding(Figure::Count)},
    {FieldType::Text, 60, {"cbf", "装卸队"}},
};
// Band widths 4+4+2 cover the ten bill columns in order; changing a column count means changing
// these.
const QList<TQLBand> billBands = {{QStringLiteral("单据基本信息"), 4},
                                  {QStringLiteral("运输信息"), 4},
                                  {QStringLiteral("其它"), 2}};

// `Load` appends material records in exactly this column order, so the two must change together.
const QList<TableColumn> materialColumns = {
    {FieldType::Text, 50, {"clmc", "材料名称"}},
    {FieldType::Text, 30, {"clgg", "材料规格"}},
    {FieldType::Decimal, 4, GridColumn{"fl", "发出数量"}.holding(Figure::Quantity)},
    {FieldType::Decimal, 4, GridColumn{"sl", "收料数量"}.holding(Figure::Quantity)},
    {FieldType::Decimal, 4, GridColumn{"zc", "暂存数量"}.holding(Figure::Quantity)},
    {FieldType::Decimal, 4, GridColumn{"zz", "在租数量"}.holding(Figure::Quantity)},
    {FieldType::Text, 10, {"fldw", "单位"}},
    {FieldType::Decimal, 7, GridColumn{"jz", "单价"}.holding(Figure::Price)},
    {FieldType::Money, 0,
     GridColumn{"cljz", "价值", Sum}.holding(Figure::Money).labelled("合计：")},
};
// Band widths 2+4+2+1 cover the nine material columns in order.
const QList<TQLBand> materialBands = {{QStringLiteral("材料"), 2},
                                      {QStringLiteral("业务发生"), 4},
                                      {QStringLiteral("单位"), 2},
                                      {QStringLiteral("价值"), 1}};

// Seven columns; the blank record `Load` writes for a row with no type has seven nulls to match.
const QList<TableColumn> penaltyColumns = {
    {FieldType::Text, 30, {"szlx", "收支类型"}},
    {FieldType::Text, 50, {"Fjssj", "租费结算日期"}},
    money("zf", "违约租费"),
    {FieldType::Text, 50, {"Fwysj", "违约时间"}},
    {FieldType::Integer, 0, GridColumn{"ts", "违约天数"}.holding(Figure::Days)},
    {FieldType::Float, 0, GridColumn{"bfb", "天违约金"}.holding(Figure::Price)},
    money("fy", "应计违约金", Sum),
};

// `Load` fills payment records in this order and maps fy_lx to the 缴费类型 text.
const QList<TableColumn> paymentColumns = {
    {FieldType::Text, 20, {"bzh", "编号"}},         {FieldType::Date, 0, {"jfrq", "缴费日期"}},
    {FieldType::Text, 10, {"lx", "缴费类型"}},      {FieldType::Text, 30, {"kpr", "开票人"}},
    {FieldType::Text, 50, {"sffs_mc", "收费方式"}}, money("fy", "金额", Sum),
    {FieldType::Text, 120, {"bz", "备注"}},
};

// A read-only grid of `table` with its fields and columns.
TQLDBGrid *gridOf(MemTable &table, const QList<TableColumn> &columns, const QList<TQLBand> &bands)
{
    // The fields are added and the table opened before the grid is bound to it. The grid keeps the
    // table's address, so the table must outlive it.
    addTableFields(table, columns);
    table.open();
    auto *grid = new TQLDBGrid;
    grid->SetDataSet(&table);
    addTableColumns(*grid, columns);
    grid->SetBands(bands);
    // One footer row holds the Sum and Count footers and the static texts `textFooter` sets.
    grid->SetFooterRowCount(1);
    grid->SetReadOnly(true);
    return grid;
}

// Finds a grid column by field name, or returns nullptr when the grid has no such field.
TQLColumn *column(TQLDBGrid *grid, const char *field)
{
    for (int i = 0; i < grid->Columns().Count(); ++i)
        if (grid->Columns()[i]->FieldName() == QLatin1String(field))
            return grid->Columns()[i];
    return nullptr;
}

void textFooter(TQLDBGrid *grid, const char *field, const QString &text)
{
    // The field must be one of the grid's columns, since the looked-up column is used without a
    // null check.
    TQLColumnFooter *f = column(grid, field)->Footer();
    f->SetValueType(fvtStaticText);
    f->SetValue(text);
}

using reportrows::cell;

QFont chineseFont(int points)
{
    // A CJK family is named so the Chinese titles, legends and labels have glyphs.
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPointSize(points);
    return f;
}

QChart *newChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(chineseFont(12));
    chart->legend()->setFont(chineseFont(9));
    return chart;
}

} // namespace

TFormYwfsqgb::TFormYwfsqgb(Tdata &data, QWidget *parent)
    : QWidget(parent), m_data(data), m_overview(data.RADO(), data.companySettings().RaiseStartRule)
{
    setWindowTitle(QStringLiteral("合同业务发生情况表"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *form = new QFormLayout;
    Contract = new ContractChoice(m_data, this, form, QStringLiteral("单位名称："),
                                  QStringLiteral("工程名称："));
    top->addLayout(form, 1);
    cxButton1 = new QPushButton(QStringLiteral("确认"));
    cxButton1->setDefault(true);
    cxButton2 = new QPushButton(QStringLiteral("关闭"));
    top->addWidget(cxButton1);
    top->addWidget(cxButton2);
    layout->addLayout(top);

    cxPageControl1 = new QTabWidget;
    // Captions key `m_grids`, so every page caption must be distinct. `Grid(caption)` later finds
    // a page's grid by that same caption.
    const auto addGrid = [this](const QString &caption, TQLDBGrid *grid) {
        m_grids.insert(caption, grid);
        cxPageControl1->addTab(grid, caption);
    };
    for (const BillPage &page : billPages()) {
        // Each table is heap-held so its address stays fixed as the vector grows, because its grid
        // is bound to that address.
        m_bills.push_back(std::make_unique<MemTable>());
        addGrid(QString::fromUtf8(page.caption), gridOf(*m_bills.back(), billColumns, billBands));
    }
    addGrid(QStringLiteral("材料汇总表"), gridOf(m_materials, materialColumns, materialBands));
    addGrid(QStringLiteral("违约金明细"), gridOf(m_penalty, penaltyColumns, {}));
    addGrid(QStringLiteral("缴费明细"), gridOf(m_payments, paymentColumns, {}));

    auto *piePage = new QWidget;
    auto *pieLayout = new QVBoxLayout(piePage);
    auto *monthForm = new QFormLayout;
    cxComboBox1 = new QComboBox;
    monthForm->addRow(QStringLiteral("月份"), cxComboBox1);
    pieLayout->addLayout(monthForm);
    Chart1 = newChart(QStringLiteral("月租费分析"));
    pieLayout->addWidget(new QChartView(Chart1), 1);
    cxPageControl1->addTab(piePage, QStringLiteral("月租费分析"));
    Chart2 = newChart(QStringLiteral("月租费走势图"));
    cxPageControl1->addTab(new QChartView(Chart2), QStringLiteral("月租费走势图"));
    // The pie page is second to last, since the trend page was added after it, so the window opens
    // on the pie.
    cxPageControl1->setCurrentIndex(cxPageControl1->count() - 2);
    layout->addWidget(cxPageControl1, 1);

    connect(cxButton1, &QPushButton::clicked, this, &TFormYwfsqgb::Load);
    connect(cxButton2, &QPushButton::clicked, this, &QWidget::close);
    connect(cxComboBox1, &QComboBox::currentIndexChanged, this,
            [this](int i) { DrawPie(i < 0 ? QDate() : cxComboBox1->itemData(i).toDate()); });
}

TFormYwfsqgb::~TFormYwfsqgb() = default;

TQLDBGrid *TFormYwfsqgb::Grid(const QString &page) const
{
    return m_grids.value(page);
}

void TFormYwfsqgb::Load()
{
    const PickedContract contract = Contract->contract();
    // With no contract picked (id 0 or below), nothing is loaded and the pages keep what they
    // show.
    if (contract.id <= 0)
        return;
    // The day is read once, so every page of this load reflects the same day.
    const QDate today = Clock::today();
    try {
        RemoteConnection &c = m_data.RADO();
        // A page or a sum over a figure the database reads as 0 would pass for the whole.
        ReportConditions scope;
        scope.contract = contract;
        scope.everyWarehouse = true;
        // A refused check empties every page, rather than leaving the previous contract's figures
        // beside this one's choice.
        if (figuresRefused(this, c, figureTables(), scope)) {
            showNothing();
            return;
        }
        for (int p = 0; p < billPages().size(); ++p) {
            const BoundStatement s = bills(billPages()[p], contract.id);
            const ResultSet r = c.query(s.sql, s.params);
            MemTable &t = *m_bills[p];
            // Each page's table is emptied before refilling, so a contract with fewer bills leaves
            // no stale rows.
            t.emptyTable();
            for (int i = 0; i < r.rows.size(); ++i) {
                QVariantList values;
                for (const TableColumn &col : billColumns)
                    values << r.value(i, col.column.field);
                t.appendRecord(values);
            }
            // The footer shows the bill count under 单据编号, the latest date under 日期 and the
            // earliest under 开票人, as static text that `RecalcFooters` leaves alone.
            const BillFooter f = billFooter(r);
            TQLDBGrid *grid = Grid(QString::fromUtf8(billPages()[p].caption));
            textFooter(grid, "djbh", QStringLiteral("笔数：%1").arg(f.count));
            textFooter(grid, "rq", displayformat::shortDate(f.latest));
            textFooter(grid, "kpr", displayformat::shortDate(f.earliest));
        }
        m_materials.emptyTable();
        for (const MaterialRow &m : materials(c, contract.id))
            m_materials.appendRecord({m.clmc, m.clgg, cell(m.fl), cell(m.sl), cell(m.zc),
                                      cell(m.zz), m.fldw, cell(m.jz), cell(m.cljz)});

        // `load` returns an empty result and fills `refusal` when it cannot build the account. The
        // message is shown only after the pages are redrawn.
        QString refusal;
        const auto account = m_overview.load(contract.id, contract.htbh, today, &refusal);
        m_penalty.emptyTable();
        // Signals are blocked so clearing and refilling the box does not redraw the pie on each
        // change; the pie is drawn once further down.
        cxComboBox1->blockSignals(true);
        cxComboBox1->clear();
        if (account) {
            // A penalty row with an empty type becomes an all-null line, keeping its place as a
            // gap in the grid.
            for (const penaltydetail::Row &r : account->penalty)
                m_penalty.appendRecord(
                    r.szlx.isEmpty() ? QVariantList{QVariant(), QVariant(), QVariant(), QVariant(),
                                                    QVariant(), QVariant(), QVariant()}
                                     : QVariantList{r.szlx, r.fjssj, cell(r.zf), r.fwysj, r.ts,
                                                    r.bfb.toDouble(), cell(r.fy)});
            for (const QDate &m : account->months)
                cxComboBox1->addItem(displayformat::shortDate(m), m);
        }
        cxComboBox1->blockSignals(false);

        const BoundStatement s = payments(contract.id);
        const ResultSet r = c.query(s.sql, s.params);
        m_payments.emptyTable();
        for (int i = 0; i < r.rows.size(); ++i)
            m_payments.appendRecord(
                {r.value(i, QStringLiteral("bzh")), r.value(i, QStringLiteral("jfrq")),
                 paymentKind(rentvalues::intOf(r.value(i, QStringLiteral("fy_lx")))),
                 r.value(i, QStringLiteral("kpr")), r.value(i, QStringLiteral("sffs_mc")),
                 r.value(i, QStringLiteral("fy")), r.value(i, QStringLiteral("bz"))});

        // Footers are recomputed only after every table is filled.
        for (auto *grid : m_grids)
            grid->RecalcFooters();
        // The pie opens on the first listed month, or stays empty when there is none.
        DrawPie(cxComboBox1->count() ? cxComboBox1->itemData(0).toDate() : QDate());
        drawTrend(account ? account->trend : QList<TrendPoint>{});
        if (!account)
            Messages::error(this, refusal);
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromUtf8(e.what()));
    }
}

void TFormYwfsqgb::showNothing()
{
    // The static footer texts are cleared too, because recomputing footers does not touch them.
    for (auto &bills : m_bills)
        bills->emptyTable();
    for (MemTable *t : {&m_materials, &m_penalty, &m_payments})
        t->emptyTable();
    for (const BillPage &page : billPages()) {
        TQLDBGrid *grid = Grid(QString::fromUtf8(page.caption));
        for (const char *field : {"djbh", "rq", "kpr"})
            textFooter(grid, field, QString());
    }
    for (auto *grid : m_grids)
        grid->RecalcFooters();
    // The box is cleared with signals blocked; the pie is then emptied directly.
    cxComboBox1->blockSignals(true);
    cxComboBox1->clear();
    cxComboBox1->blockSignals(false);
    DrawPie(QDate());
    drawTrend({});
}

void TFormYwfsqgb::DrawPie(const QDate &month)
{
    // The previous month's series is removed and deleted by the chart before anything else, so an
    // invalid month leaves the chart blank.
    Chart1->removeAllSeries();
    if (!month.isValid())
        return; // no month listed: the pie stays empty
    auto *series = new QPieSeries;
    for (const Slice &s : m_overview.pie(month))
        series->append(s.label, s.amount.toDouble());
    for (QPieSlice *slice : series->slices()) {
        // The label adds the slice's share to one decimal place. For example, a 租费 slice making
        // 0.375 of the total reads "租费 37.5%".
        slice->setLabel(
            QStringLiteral("%1 %2%").arg(slice->label()).arg(slice->percentage() * 100, 0, 'f', 1));
        slice->setLabelVisible(true);
        slice->setLabelFont(chineseFont(9));
    }
    Chart1->addSeries(series);
}

void TFormYwfsqgb::drawTrend(const QList<TrendPoint> &points)
{
    Chart2->removeAllSeries();
    // Axes are recreated on each call, so the old ones are removed first; otherwise they would
    // pile up beside the new ones.
    for (QAbstractAxis *axis : Chart2->axes())
        Chart2->removeAxis(axis);
    auto *rent = new QLineSeries;
    rent->setName(QStringLiteral("租费"));
    rent->setColor(Qt::red);
    auto *sundry = new QLineSeries;
    sundry->setName(QStringLiteral("杂费"));
    sundry->setColor(Qt::blue);
    QStringList labels;
    double top = 0;
    for (int i = 0; i < points.size(); ++i) {
        // Points are placed at their index, which the category axis maps to each point's label.
        rent->append(i, points[i].rent.toDouble());
        sundry->append(i, points[i].sundry.toDouble());
        top = std::max({top, points[i].rent.toDouble(), points[i].sundry.toDouble()});
        labels << points[i].label;
    }
    Chart2->addSeries(rent);
    Chart2->addSeries(sundry);
    auto *x = new QBarCategoryAxis;
    // With no points the axis still gets one empty category, so it has something to lay out.
    x->setCategories(labels.isEmpty() ? QStringList{QString()} : labels);
    x->setLabelsFont(chineseFont(8));
    x->setLabelsAngle(-45);
    auto *y = new QValueAxis;
    // The top gets a tenth of headroom: a peak of 2000 gives a range of 0 to 2200. With no points,
    // or all zero, the range is 0 to 1.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    Chart2->addAxis(x, Qt::AlignBottom);
    Chart2->addAxis(y, Qt::AlignLeft);
    // Series can attach only to axes already in the chart, hence the order: add the series, add
    // the axes, then attach.
    for (QLineSeries *s : {rent, sundry}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
}
