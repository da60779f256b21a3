#include "contractoverviewwindow.h"

#include "clock.h"
#include "contractchoice.h"
#include "displayformat.h"
#include "grid.h"
#include "messages.h"
#include "rentvalues.h"
#include "reportrows.h"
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

struct GridColumn {
    const char *field;
    FieldType type;
    int size;
    const char *caption;
};

const GridColumn billColumns[] = {
    {"djbh", FieldType::Text, 15, "单据编号"}, {"rq", FieldType::Date, 0, "日期"},
    {"kpr", FieldType::Text, 50, "开票人"},    {"ckmc", FieldType::Text, 50, "仓库名称"},
    {"cph", FieldType::Text, 40, "车牌号"},    {"yf", FieldType::Money, 0, "运费"},
    {"scf", FieldType::Money, 0, "上车费"},    {"xcf", FieldType::Money, 0, "卸车费"},
    {"cld", FieldType::Integer, 0, "袋数"},    {"cbf", FieldType::Text, 60, "装卸队"},
};
const QList<TQLBand> billBands = {{QStringLiteral("单据基本信息"), 4},
                                  {QStringLiteral("运输信息"), 4},
                                  {QStringLiteral("其它"), 2}};

const GridColumn materialColumns[] = {
    {"clmc", FieldType::Text, 50, "材料名称"}, {"clgg", FieldType::Text, 30, "材料规格"},
    {"fl", FieldType::Decimal, 4, "发出数量"}, {"sl", FieldType::Decimal, 4, "收料数量"},
    {"zc", FieldType::Decimal, 4, "暂存数量"}, {"zz", FieldType::Decimal, 4, "在租数量"},
    {"fldw", FieldType::Text, 10, "单位"},     {"jz", FieldType::Decimal, 7, "单价"},
    {"cljz", FieldType::Money, 0, "价值"},
};
const QList<TQLBand> materialBands = {{QStringLiteral("材料"), 2},
                                      {QStringLiteral("业务发生"), 4},
                                      {QStringLiteral("单位"), 2},
                                      {QStringLiteral("价值"), 1}};

const GridColumn penaltyColumns[] = {
    {"szlx", FieldType::Text, 30, "收支类型"}, {"Fjssj", FieldType::Text, 50, "租费结算日期"},
    {"zf", FieldType::Money, 0, "违约租费"},   {"Fwysj", FieldType::Text, 50, "违约时间"},
    {"ts", FieldType::Integer, 0, "违约天数"}, {"bfb", FieldType::Float, 0, "天违约金"},
    {"fy", FieldType::Money, 0, "应计违约金"},
};

const GridColumn paymentColumns[] = {
    {"bzh", FieldType::Text, 20, "编号"},         {"jfrq", FieldType::Date, 0, "缴费日期"},
    {"lx", FieldType::Text, 10, "缴费类型"},      {"kpr", FieldType::Text, 30, "开票人"},
    {"sffs_mc", FieldType::Text, 50, "收费方式"}, {"fy", FieldType::Money, 0, "金额"},
    {"bz", FieldType::Text, 120, "备注"},
};

// A read-only grid of `table` with its fields and columns, money as "#,##0.00".
template <std::size_t N>
TQLDBGrid *gridOf(MemTable &table, const GridColumn (&columns)[N], const QList<TQLBand> &bands)
{
    for (const GridColumn &c : columns) {
        table.addDataField(QLatin1String(c.field), c.type, c.size);
        if (c.type == FieldType::Money)
            table.fieldByName(QLatin1String(c.field))->setDisplayFormat(QStringLiteral("#,##0.00"));
    }
    table.open();
    auto *grid = new TQLDBGrid;
    grid->SetDataSet(&table);
    for (const GridColumn &c : columns)
        grid->Columns().Add(QLatin1String(c.field), QString::fromUtf8(c.caption));
    grid->SetBands(bands);
    grid->SetFooterRowCount(1);
    grid->SetReadOnly(true);
    return grid;
}

TQLColumn *column(TQLDBGrid *grid, const char *field)
{
    for (int i = 0; i < grid->Columns().Count(); ++i)
        if (grid->Columns()[i]->FieldName() == QLatin1String(field))
            return grid->Columns()[i];
    return nullptr;
}

void sumFooter(TQLDBGrid *grid, const char *field)
{
    column(grid, field)->Footer()->SetValueType(fvtSum);
}

void textFooter(TQLDBGrid *grid, const char *field, const QString &text)
{
    TQLColumnFooter *f = column(grid, field)->Footer();
    f->SetValueType(fvtStaticText);
    f->SetValue(text);
}

using reportrows::cell;

QFont chineseFont(int points)
{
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
    const auto addGrid = [this](const QString &caption, TQLDBGrid *grid) {
        m_grids.insert(caption, grid);
        cxPageControl1->addTab(grid, caption);
    };
    for (const BillPage &page : billPages()) {
        m_bills.push_back(std::make_unique<MemTable>());
        TQLDBGrid *grid = gridOf(*m_bills.back(), billColumns, billBands);
        for (const char *field : {"yf", "scf", "xcf", "cld"})
            sumFooter(grid, field);
        addGrid(QString::fromUtf8(page.caption), grid);
    }
    TQLDBGrid *materials = gridOf(m_materials, materialColumns, materialBands);
    textFooter(materials, "cljz", QString());
    addGrid(QStringLiteral("材料汇总表"), materials);
    TQLDBGrid *penalty = gridOf(m_penalty, penaltyColumns, {});
    sumFooter(penalty, "fy");
    addGrid(QStringLiteral("违约金明细"), penalty);
    TQLDBGrid *payments = gridOf(m_payments, paymentColumns, {});
    sumFooter(payments, "fy");
    addGrid(QStringLiteral("缴费明细"), payments);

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
    if (contract.id <= 0)
        return;
    const QDate today = Clock::today();
    try {
        RemoteConnection &c = m_data.RADO();
        for (int p = 0; p < billPages().size(); ++p) {
            const BoundStatement s = bills(billPages()[p], contract.id);
            const ResultSet r = c.query(s.sql, s.params);
            MemTable &t = *m_bills[p];
            t.emptyTable();
            for (int i = 0; i < r.rows.size(); ++i) {
                QVariantList values;
                for (const GridColumn &col : billColumns)
                    values << r.value(i, QLatin1String(col.field));
                t.appendRecord(values);
            }
            const BillFooter f = billFooter(r);
            TQLDBGrid *grid = Grid(QString::fromUtf8(billPages()[p].caption));
            textFooter(grid, "djbh", QStringLiteral("笔数：%1").arg(f.count));
            textFooter(grid, "rq", displayformat::shortDate(f.latest));
            textFooter(grid, "kpr", displayformat::shortDate(f.earliest));
        }
        m_materials.emptyTable();
        Decimal value;
        for (const MaterialRow &m : materials(c, contract.id)) {
            m_materials.appendRecord({m.clmc, m.clgg, cell(m.fl), cell(m.sl), cell(m.zc),
                                      cell(m.zz), m.fldw, cell(m.jz), cell(m.cljz)});
            value += m.cljz;
        }
        textFooter(Grid(QStringLiteral("材料汇总表")), "cljz",
                   displayformat::formatNumber(value, QStringLiteral("合计：0,0.00")));

        QString refusal;
        const auto account = m_overview.load(contract.id, contract.htbh, today, &refusal);
        m_penalty.emptyTable();
        cxComboBox1->blockSignals(true);
        cxComboBox1->clear();
        if (account) {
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

        for (auto *grid : m_grids)
            grid->RecalcFooters();
        DrawPie(cxComboBox1->count() ? cxComboBox1->itemData(0).toDate() : QDate());
        drawTrend(account ? account->trend : QList<TrendPoint>{});
        if (!account)
            Messages::error(this, refusal);
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromUtf8(e.what()));
    }
}

void TFormYwfsqgb::DrawPie(const QDate &month)
{
    Chart1->removeAllSeries();
    if (!month.isValid())
        return; // no month listed: the pie stays empty
    auto *series = new QPieSeries;
    for (const Slice &s : m_overview.pie(month))
        series->append(s.label, s.amount.toDouble());
    for (QPieSlice *slice : series->slices()) {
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
        rent->append(i, points[i].rent.toDouble());
        sundry->append(i, points[i].sundry.toDouble());
        top = std::max({top, points[i].rent.toDouble(), points[i].sundry.toDouble()});
        labels << points[i].label;
    }
    Chart2->addSeries(rent);
    Chart2->addSeries(sundry);
    auto *x = new QBarCategoryAxis;
    x->setCategories(labels.isEmpty() ? QStringList{QString()} : labels);
    x->setLabelsFont(chineseFont(8));
    x->setLabelsAngle(-45);
    auto *y = new QValueAxis;
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    Chart2->addAxis(x, Qt::AlignBottom);
    Chart2->addAxis(y, Qt::AlignLeft);
    for (QLineSeries *s : {rent, sundry}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
}
