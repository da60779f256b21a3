/*
 * One window class serves four warehouse reports over a whole month: the loss list, the loss
 * summary, the compensation list and the compensation summary. Each row of warehouseLossReports()
 * gives a report its caption, kind, templates and data-set name. The kind picks the grid columns,
 * the row shaper, the statement and how the warehouse is looked up. Only the loss list adds a
 * charge-type picker; its key filters the statement and its text is checked before a run and
 * passed to the report.
 */
#include "losswindows.h"

#include "billfigures.h"
#include "datasetsource.h"
#include "grid.h"
#include "lookupcombo.h"
#include "losslists.h"
#include "messageboxvoice.h"
#include "messages.h"
#include "query.h"
#include "report.h"
#include "reportrows.h"
#include "tdata.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace
{

using LossKind = WarehouseLossReport::Kind;

using reportrows::TotalLabel;

// The two loss kinds share the statement, the shaper, the warehouse lookup and the unit-name
// refresh; the compensation kinds take the other branch of each.
bool isLoss(LossKind kind)
{
    return kind == LossKind::LossList || kind == LossKind::LossSummary;
}

losslists::Period lossPeriodOf(const ReportWindow::Conditions &c)
{
    return {c.warehouse, c.start, c.end};
}

// CompensationSummary breaks out to the final return, so every path returns a shaper.
ReportWindow::RowShaper lossShaperOf(LossKind kind)
{
    switch (kind) {
    case LossKind::LossList:
    case LossKind::LossSummary:
        return losslists::shapeLossLines;
    case LossKind::CompensationList:
        return losslists::shapeCompensationList;
    case LossKind::CompensationSummary:
        break;
    }
    return losslists::shapeCompensationSummary;
}

} // namespace

const QList<WarehouseLossReport> &warehouseLossReports()
{
    // Built once on the first call and returned by reference; each window keeps a reference to its
    // row, so the list must outlive them. The 0 in the last row is a missing second template, so
    // that window gets no second print button.
    static const QList<WarehouseLossReport> reports{
        {"TFormCltsqd", "材料丢损清单", LossKind::LossList, 2501, 2502, "材料丢损清单"},
        {"TFormCLtsHzb", "材料丢损汇总表", LossKind::LossSummary, 2503, 2504, "材料丢损汇总表"},
        {"TFormCltpmx", "材料丢赔清单（包括折算）", LossKind::CompensationList, 2505, 2506,
         "材料丢赔清单（包括折算）"},
        {"TFormCltphzb", "材料丢赔汇总表（包括折算）", LossKind::CompensationSummary, 2507, 0,
         "材料丢赔汇总表（包括折算）"},
    };
    return reports;
}

// Every kind ends in a summed hj column carrying the total label; the compensation summary shows
// lost and offset quantities with a charge instead of a unit price.
QList<ReportWindow::Column> WarehouseLossWindow::columnsOf(LossKind kind)
{
    switch (kind) {
    case LossKind::LossList:
        return {{"rq", "日期"},
                {"clmc", "材料名称"},
                {"clgg", "材料规格"},
                {"dw", "单位"},
                GridColumn{"sl", "数量"}.holding(Figure::Quantity),
                GridColumn{"xljg", "单价"}.holding(Figure::Price),
                GridColumn{"hj", "小计", Footer::Sum}.holding(Figure::Money).labelled(TotalLabel)};
    case LossKind::LossSummary:
        return {{"clmc", "材料名称"},
                {"clgg", "材料规格"},
                {"zflx", "丢损类型"},
                {"dw", "单位"},
                GridColumn{"sl", "数量"}.holding(Figure::Quantity),
                GridColumn{"xljg", "单价"}.holding(Figure::Price),
                GridColumn{"hj", "小计", Footer::Sum}.holding(Figure::Money).labelled(TotalLabel)};
    case LossKind::CompensationList:
        return {{"rq", "日期"},
                {"djbh", "单据"},
                {"clmc", "材料名称"},
                {"clgg", "材料规格"},
                {"fldw", "单位"},
                GridColumn{"sl", "件数"}.holding(Figure::Quantity),
                GridColumn{"dj", "单价"}.holding(Figure::Price),
                GridColumn{"hj", "小计", Footer::Sum}.holding(Figure::Money).labelled(TotalLabel)};
    case LossKind::CompensationSummary:
        break;
    }
    return {{"clmc", "材料名称"},
            {"clgg", "材料规格"},
            {"fldw", "单位"},
            GridColumn{"sl", "丢赔数量"}.holding(Figure::Quantity),
            GridColumn{"dcsl", "抵冲数量"}.holding(Figure::Quantity),
            GridColumn{"hj", "费用", Footer::Sum}.holding(Figure::Money).labelled(TotalLabel)};
}

// Loss kinds require a warehouse lookup, compensation kinds use LookupOnFirst, and the window's
// own condition is asked for first.
WarehouseLossWindow::WarehouseLossWindow(Tdata &data, const WarehouseLossReport &report,
                                         QWidget *parent)
    : ReportWindow(
          data, {report.caption, "统计", "关闭"}, columnsOf(report.kind), report.reportTemplate,
          {.period = Period::WholeMonth,
           .warehouses = isLoss(report.kind) ? Warehouses::Lookup : Warehouses::LookupOnFirst,
           .ownConditionFirst = true,
           .fitColumns = true},
          lossShaperOf(report.kind), parent),
      m_report(report)
{
    // Only the loss list gets the picker; ChargeTypeBox stays null for the others, and
    // ownCondition, chargeType and handResult branch on that.
    if (report.kind == LossKind::LossList) {
        m_chargeTypes = std::make_unique<Query>(&data.RADO());
        m_chargeTypes->setSql(losslists::chargeTypes());
        // The charge types are read once here, so a type added later appears only in a newly
        // opened window.
        m_chargeTypes->open();
        for (const auto &[field, label] : {std::pair{"bh", "编号"}, std::pair{"zflb", "丢损类别"},
                                           std::pair{"zflx", "丢损类型"}})
            m_chargeTypes->fieldByName(QLatin1String(field))
                ->setDisplayLabel(QString::fromUtf8(label));
        ChargeTypeBox = new TQLDBLookupComboBox;
        ChargeTypeBox->SetListSource(m_chargeTypes.get());
        ChargeTypeBox->SetKeyField(QStringLiteral("bh"));
        ChargeTypeBox->SetListField(QStringLiteral("bh;zflb;zflx"));
        // The dropdown lists number, category and type, and index 2 makes the type name the box's
        // text, which ownCondition checks and the report prints; the key stays bh.
        ChargeTypeBox->SetListFieldIndex(2);
        ChargeTypeBox->SetSearchType(stAuto);
        ChargeTypeBox->SetVisibleButtons({});
        ChargeTypeBox->setMinimumWidth(140);
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("丢损类型"), ChargeTypeBox);
        // Goes in at position 1 of the filter bar, with stretch factor 1.
        filterBar()->insertLayout(1, form, 1);
    }
    if (report.secondTemplate)
        SecondPrintButton = addSecondStyle(report.secondTemplate);
    RunButton->setDefault(true);
    resize(860, 520);
}

WarehouseLossWindow::~WarehouseLossWindow()
{
    // The list goes before the box that follows it.
    if (ChargeTypeBox)
        ChargeTypeBox->SetListSource(nullptr);
}

// An empty string lets windows without the picker pass; on the loss list an empty picker aborts
// the run with a message.
std::optional<QString> WarehouseLossWindow::ownCondition()
{
    if (!ChargeTypeBox)
        return QString();
    const QString text = ChargeTypeBox->Text().trimmed();
    if (text.isEmpty()) {
        Messages::error(this, QStringLiteral("对不起，你没有选择丢损类型！"));
        return std::nullopt;
    }
    return text;
}

bool WarehouseLossWindow::prepared(const Conditions &)
{
    if (!isLoss(m_report.kind))
        return true;
    // Compensation kinds skip this; loss kinds refresh the unit names first, and the refresh's
    // result is returned as the answer.
    MessageBoxVoice voice(this);
    return losslists::refreshUnitNames(m_data, voice);
}

std::optional<int> WarehouseLossWindow::chargeType() const
{
    if (ChargeTypeBox)
        return ChargeTypeBox->KeyValue().toInt();
    return std::nullopt;
}

// The lists value their lines by prices that lie in no warehouse: the loss lists by the
// standing loss prices, the compensation lists a final settlement's pieces by their contracts'
// prices. Those pricing the lines of the period are read too.
QStringList WarehouseLossWindow::unreadableDocuments(const Conditions &conditions)
{
    const losslists::Period period = lossPeriodOf(conditions);
    // The base list is extended, not replaced; the price query depends on the kind and, for the
    // loss list, on the picked charge type.
    return ReportWindow::unreadableDocuments(conditions) << billfigures::unreadableBills(
               m_data.RADO(), isLoss(m_report.kind) ? losslists::lossPrices(period, chargeType())
                                                    : losslists::compensationPrices(period));
}

BoundStatement WarehouseLossWindow::statement(const Conditions &conditions) const
{
    if (isLoss(m_report.kind))
        return losslists::lossLines(lossPeriodOf(conditions), chargeType());
    return losslists::compensations(lossPeriodOf(conditions),
                                    m_report.kind == LossKind::CompensationList);
}

void WarehouseLossWindow::handResult(Report &report)
{
    if (ChargeTypeBox) {
        // After a run with active rows, the variable names the type that produced them, so
        // changing the picker later does not relabel the printout; otherwise the picker's current
        // text is used.
        const std::optional<Conditions> &run = shown();
        report.setVariable(QStringLiteral("丢损名称"), run && ListQuery().active()
                                                           ? run->own
                                                           : ChargeTypeBox->Text().trimmed());
    }
    report.addDataSet(QString::fromUtf8(m_report.dataSetName), reportSourceOf(ListQuery()));
}
