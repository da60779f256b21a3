#include "currentstockwindows.h"

#include "currentstock.h"
#include "datasetsource.h"
#include "grid.h"
#include "messages.h"
#include "popups.h"
#include "tdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// A drop-down list of the names a query returns, trimmed, each with its id; `first` goes on top.
void fillBox(QComboBox *box, const ResultSet &rows, const QString &first = QString())
{
    box->clear();
    if (rows.rows.isEmpty())
        return;
    if (!first.isEmpty())
        box->addItem(first, 0);
    for (const QVariantList &row : rows.rows)
        box->addItem(row.value(0).toString().trimmed(), row.value(1));
    box->setCurrentIndex(0);
}

int selectedId(const QComboBox *box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

} // namespace

CurrentStockWindow::CurrentStockWindow(Tdata &data, const QString &caption,
                                       const QList<Column> &columns, int reportTemplate,
                                       QWidget *parent)
    : QWidget(parent), ADO_CKKC(&data.RADO()), m_data(data), m_template(reportTemplate)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    m_filters = new QHBoxLayout;
    m_filters->addWidget(new QLabel(QStringLiteral("仓库名称")));
    ComboBox1 = new QComboBox;
    ComboBox1->setMinimumWidth(160);
    m_filters->addWidget(ComboBox1);
    layout->addLayout(m_filters);

    QLDBGrid1 = new TQLDBGrid;
    QLDBGrid1->SetDataSet(&ADO_CKKC);
    for (const Column &c : columns) {
        TQLColumn *column =
            QLDBGrid1->Columns().Add(QLatin1String(c.field), QString::fromUtf8(c.caption));
        if (c.footerText) {
            column->Footer()->SetValueType(fvtStaticText);
            column->Footer()->SetValue(QString::fromUtf8(c.footerText));
        } else if (c.footerSum) {
            column->Footer()->SetValueType(fvtSum);
        }
    }
    QLDBGrid1->SetFooterRowCount(1);
    QLDBGrid1->SetOptions(QLDBGrid1->Options() | dgRowSelect);
    QLDBGrid1->SetReadOnly(true);
    layout->addWidget(QLDBGrid1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cxButton1 = new QPushButton(QStringLiteral("统计"));
    cxButton2 = new QPushButton(QStringLiteral("打印"));
    cxButton3 = new QPushButton(QStringLiteral("关闭"));
    if (data.loginState().isAdministrator()) {
        auto *menu = new QMenu(cxButton2);
        menu->addAction(QStringLiteral("报表设计"), this, &CurrentStockWindow::Design);
        cxButton2->setMenu(menu);
    }
    connect(cxButton1, &QPushButton::clicked, this, &CurrentStockWindow::Statistics);
    connect(cxButton2, &QPushButton::clicked, this, &CurrentStockWindow::Print);
    connect(cxButton3, &QPushButton::clicked, this, &QWidget::close);
    for (QPushButton *b : {cxButton1, cxButton2, cxButton3})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // Every warehouse, whatever its status or the operator's own warehouse.
    fillBox(ComboBox1, data.RADO().query(QStringLiteral("select ckmc,ck_bh from ck")));
    resize(760, 480);
}

int CurrentStockWindow::selectedWarehouse() const
{
    return selectedId(ComboBox1);
}

void CurrentStockWindow::Statistics()
{
    WaitPopup wait(this);
    try {
        const currentstock::Statement run = prepareRun();
        ADO_CKKC.setSql(run.sql);
        for (auto it = run.params.begin(); it != run.params.end(); ++it)
            ADO_CKKC.setParam(it.key(), it.value());
        ADO_CKKC.open();
    } catch (const std::exception &e) {
        ADO_CKKC.close();
        Messages::error(this, QString::fromUtf8(e.what()));
    }
}

void CurrentStockWindow::Print()
{
    if (!ADO_CKKC.active())
        return;
    if (!boxesMatchFigures())
        Statistics();
    if (!ADO_CKKC.active())
        return;
    handReport();
    m_data.PreviewReport(m_template, this);
}

void CurrentStockWindow::Design()
{
    handReport();
    m_data.DesignReport(m_template, this);
}

TClkc::TClkc(Tdata &data, QWidget *parent)
    : CurrentStockWindow(data, QStringLiteral("材料当前库存汇总表"),
                         {{"clmc", "材料名称", nullptr, false},
                          {"sl", "数量", nullptr, false},
                          {"jsdw", "单位", "累计吨数：", false},
                          {"zl", "重量(吨)", nullptr, true},
                          {"cljz", "单价", "合计：", false},
                          {"fy", "金额", nullptr, true}},
                         2001, parent)
{
    filterBar()->addStretch();
}

currentstock::Statement TClkc::prepareRun()
{
    m_shownWarehouse = selectedWarehouse();
    return currentstock::summary(m_shownWarehouse);
}

// Figures printed under another warehouse's name would be a wrong stock sheet: the printout
// is made from the warehouse the box shows.
bool TClkc::boxesMatchFigures() const
{
    return m_shownWarehouse == selectedWarehouse();
}

void TClkc::handReport()
{
    m_data.ClearReport();
    m_data.ACReport().setVariable(QStringLiteral("仓库名称"), ComboBox1->currentText());
    m_data.ACReport().addDataSet(QStringLiteral("材料库存汇总表"), reportSourceOf(ADO_CKKC));
}

TinputClmc::TinputClmc(Tdata &data, QWidget *parent)
    : CurrentStockWindow(data, QStringLiteral("材料当前库存明细表"),
                         {{"clmc", "材料名称", nullptr, false},
                          {"clgg", "材料规格", nullptr, false},
                          {"js", "件数", nullptr, false},
                          {"fldw", "单位", "合计：", false},
                          {"sl", "数量", nullptr, true},
                          {"jsdw", "单位", nullptr, false},
                          {"zl", "重量(吨)", nullptr, true},
                          {"cljz", "单价", nullptr, false},
                          {"fy", "费用", nullptr, true}},
                         2002, parent)
{
    filterBar()->addWidget(new QLabel(QStringLiteral("材料名称")));
    ComboBox2 = new QComboBox;
    ComboBox2->setMaxVisibleItems(15);
    ComboBox2->setMinimumWidth(140);
    filterBar()->addWidget(ComboBox2);
    CheckBox1 = new QCheckBox(QStringLiteral("不显示库存件数为零的材料"));
    CheckBox1->setChecked(true);
    filterBar()->addWidget(CheckBox1);
    filterBar()->addStretch();
    fillBox(ComboBox2, data.RADO().query(QStringLiteral("select clmc,cl_bh from clmc")),
            QStringLiteral("所有材料"));
    resize(980, 480);
}

currentstock::Statement TinputClmc::prepareRun()
{
    m_warehouseText = ComboBox1->currentText();
    m_materialText = ComboBox2->currentText();
    return currentstock::detail(
        {selectedWarehouse(), selectedId(ComboBox2), CheckBox1->isChecked()});
}

void TinputClmc::handReport()
{
    m_data.ClearReport();
    m_data.ACReport().setVariable(QStringLiteral("仓库名称"), m_warehouseText);
    m_data.ACReport().setVariable(QStringLiteral("材料名称"), m_materialText);
    m_data.ACReport().addDataSet(QStringLiteral("库存材料清单"), reportSourceOf(ADO_CKKC));
}
