/*
 * Builds the condition bar of a report window (contract, warehouse, period) and guards each run
 * before its statement is queried. prepareRun reads the boxes into Conditions and checks them: the
 * warehouse first, then the window's own condition, the period and the contract in the setup's
 * order, then documents with unreadable figures. It stores the passing conditions as pending.
 * afterRun promotes them to shown, so handReport prints the conditions the rows came from rather
 * than the boxes' current picks. shaped passes rows through worked, which by default applies the
 * row shaper.
 */
#include "reportwindow.h"

#include "billfigures.h"
#include "clock.h"
#include "datebox.h"
#include "grid.h"
#include "gridfit.h"
#include "messages.h"
#include "printbutton.h"
#include "report.h"
#include "tdata.h"
#include "warehouselookup.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// For a today on the 15th of a 30-day month, MonthToDate gives the 1st to the 15th. WholeMonth
// gives the 1st to the 30th, the end found as the first of the next month less one day.
std::pair<QDate, QDate> periodDefault(ReportWindow::Period period, QDate today)
{
    const QDate first(today.year(), today.month(), 1);
    switch (period) {
    case ReportWindow::Period::MonthToDate:
        return {first, today};
    case ReportWindow::Period::WholeMonth:
        return {first, first.addMonths(1).addDays(-1)};
    case ReportWindow::Period::Today:
        return {today, today};
    case ReportWindow::Period::FiveYearsBack:
        return {today.addYears(-5), today};
    case ReportWindow::Period::NoPeriod:
        break;
    }
    // NoPeriod breaks out to a one-day period on today; callers that take NoPeriod return before
    // asking.
    return {today, today};
}

ConditionBoxes addConditionBoxes(Tdata &data, QWidget *window, QHBoxLayout *bar,
                                 ReportWindow::Period period, ReportWindow::Contracts contracts,
                                 const char *dateCaption)
{
    using Contracts = ReportWindow::Contracts;
    ConditionBoxes boxes;
    // The contract form is added first, with stretch 2 against the period's 1.
    if (contracts != Contracts::NoContract) {
        auto *form = boxes.contractForm = new QFormLayout;
        boxes.contract = new ContractChoice(data, window, form, QStringLiteral("单位名称："),
                                            QStringLiteral("工程名称："));
        // Any leaves the choice unrestricted; LeaseOut restricts it to type 1 and every other kind
        // to type 0.
        if (contracts != Contracts::Any)
            boxes.contract->restrictToType(contracts == Contracts::LeaseOut ? 1 : 0);
        bar->addLayout(form, 2);
    }
    // Without a period both date boxes stay null, and conditionsAsShown then leaves the dates
    // unset.
    if (period == ReportWindow::Period::NoPeriod)
        return boxes;
    const auto [start, end] = periodDefault(period, Clock::today());
    auto *dates = boxes.periodForm = new QFormLayout;
    boxes.end = datebox::create(end);
    // A date caption gives a single box, stored only as end; conditionsAsShown uses it as the
    // start too.
    if (dateCaption) {
        dates->addRow(QString::fromUtf8(dateCaption), boxes.end);
    } else {
        boxes.start = datebox::create(start);
        dates->addRow(QStringLiteral("开始日期"), boxes.start);
        dates->addRow(QStringLiteral("结束日期"), boxes.end);
    }
    bar->addLayout(dates, 1);
    return boxes;
}

ReportWindow::ReportWindow(Tdata &data, const Captions &captions, const QList<Column> &columns,
                           int reportTemplate, const Setup &setup, RowShaper shaper,
                           QWidget *parent)
    : ListReportWindow(data, captions, columns, reportTemplate, parent), m_setup(setup),
      m_shaper(std::move(shaper))
{
    const ConditionBoxes boxes = addConditionBoxes(data, this, filterBar(), setup.period,
                                                   setup.contracts, setup.dateCaption);
    Contract = boxes.contract;
    StartBox = boxes.start;
    EndBox = boxes.end;
    // Only a two-box period can be locked. The start's label is deleted and the checked, disabled
    // box takes its label slot in the same row.
    if (setup.periodAlwaysTicked && boxes.start) {
        PeriodFilter = new QCheckBox(QStringLiteral("开始日期"));
        PeriodFilter->setChecked(true);
        PeriodFilter->setEnabled(false);
        int row = 0;
        boxes.periodForm->getWidgetPosition(boxes.start, &row, nullptr);
        delete boxes.periodForm->labelForField(boxes.start);
        boxes.periodForm->setWidget(row, QFormLayout::LabelRole, PeriodFilter);
    }
    switch (setup.warehouses) {
    case Warehouses::NoWarehouse:
        break;
    case Warehouses::List:
    case Warehouses::CheckedList:
        WarehouseBox = new WarehouseList(data);
        break;
    case Warehouses::Lookup:
    case Warehouses::LookupOnFirst:
        WarehouseChoice = new WarehouseLookup(data, nullptr, WarehouseLookup::Columns::IdNamePhone);
        WarehouseChoice->setMinimumWidth(160);
        // The lookup is preset to the key that Tdata returns from GetFirstCkBh.
        if (setup.warehouses == Warehouses::LookupOnFirst)
            WarehouseChoice->SetKeyValue(data.GetFirstCkBh());
        break;
    }
    if (setup.warehouses != Warehouses::NoWarehouse) {
        auto *form = new QFormLayout;
        // Exactly one of the list and the lookup exists here, since every case but NoWarehouse
        // builds one.
        QWidget *box = WarehouseBox ? static_cast<QWidget *>(WarehouseBox)
                                    : static_cast<QWidget *>(WarehouseChoice);
        if (setup.warehouses == Warehouses::CheckedList) {
            WarehouseFilter = new QCheckBox(QStringLiteral("仓库名称"));
            WarehouseFilter->setChecked(true);
            // Clearing the check disables the list; conditionsAsShown then sets everyWarehouse.
            connect(WarehouseFilter, &QCheckBox::toggled, box, &QWidget::setEnabled);
            form->addRow(WarehouseFilter, box);
        } else {
            form->addRow(QStringLiteral("仓库名称"), box);
        }
        // The warehouse stands between the contract and the period.
        const int periodAt = boxes.periodForm ? filterBar()->indexOf(boxes.periodForm) : -1;
        // insertLayout appends on -1, so without a period the warehouse form goes after the
        // contract.
        filterBar()->insertLayout(periodAt, form, 1);
    }
    filterBar()->addStretch();

    // Adds auto width to the grid's options while keeping the others set.
    QLDBGrid1->SetOptionsEx(QLDBGrid1->OptionsEx() | dgAutoWidth);
    if (setup.designForEveryone)
        offerDesign(PrintButton, this, [this] { Design(); });
}

ReportWindow::Conditions ReportWindow::conditionsAsShown() const
{
    Conditions c;
    if (Contract)
        c.contract = Contract->contract();
    // When runsOverPeriod is false, start and end stay invalid dates.
    if (EndBox && runsOverPeriod()) {
        // A window of one day runs from that day to that day.
        c.start = StartBox ? StartBox->date() : EndBox->date();
        c.end = EndBox->date();
    }
    if (WarehouseBox) {
        c.warehouse = WarehouseBox->selectedId();
        c.warehouseName = WarehouseBox->currentText();
        c.everyWarehouse = WarehouseFilter && !WarehouseFilter->isChecked();
    } else if (WarehouseChoice) {
        c.warehouse = WarehouseChoice->warehouseId();
        c.warehouseName = WarehouseChoice->Text().trimmed();
    }
    return c;
}

// Each check tells its own message, and the || stops at the first refusal, so a run gets at most
// one complaint.
bool runRefused(QWidget *window, const ReportConditions &conditions, bool needsContract,
                bool contractCheckedFirst, const char *startAfterEnd)
{
    const auto periodRefused = [&] {
        // Equal days pass, as do two invalid dates from a run without a period.
        if (conditions.start <= conditions.end)
            return false;
        Messages::error(window,
                        startAfterEnd
                            ? QString::fromUtf8(startAfterEnd)
                            : QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！"));
        return true;
    };
    const auto contractRefused = [&] {
        // A contract id of 0 or below counts as none.
        if (!needsContract || conditions.contract.id > 0)
            return false;
        Messages::error(window, QStringLiteral("对不起，你没有输入合同编号！"));
        return true;
    };
    return contractCheckedFirst ? contractRefused() || periodRefused()
                                : periodRefused() || contractRefused();
}

QStringList unreadableIn(RemoteConnection &connection, const QStringList &bills,
                         const ReportConditions &conditions)
{
    // No bills means no query on the connection.
    if (bills.isEmpty())
        return {};
    // The warehouse passed is 0 when the filter is cleared, otherwise the picked id.
    return billfigures::unreadableBills(
        connection,
        {bills, conditions.contract.id, conditions.everyWarehouse ? 0 : conditions.warehouse});
}

bool figuresRefused(QWidget *window, const QStringList &named)
{
    if (named.isEmpty())
        return false;
    Messages::error(window, billfigures::unreadableMessage(named, billfigures::Stops::Count));
    return true;
}

bool figuresRefused(QWidget *window, RemoteConnection &connection, const QStringList &bills,
                    const ReportConditions &conditions)
{
    return figuresRefused(window, unreadableIn(connection, bills, conditions));
}

bool figuresRefused(QWidget *window, RemoteConnection &connection, const BoundStatement &statement,
                    const ReportConditions &conditions)
{
    return figuresRefused(window, connection, billfigures::tablesReadBy(statement.sql), conditions);
}

// The statement is built from the full conditions, own condition included, so the tables checked
// are those the run will read.
QStringList ReportWindow::unreadableDocuments(const Conditions &conditions)
{
    return unreadableIn(m_data.RADO(), billfigures::tablesReadBy(statement(conditions).sql),
                        conditions);
}

std::optional<BoundStatement> ReportWindow::prepareRun()
{
    Conditions conditions = conditionsAsShown();
    // Without any warehouse to pick there is nothing to count; where the operator may count
    // every warehouse instead, he is told.
    if (WarehouseBox && !conditions.everyWarehouse && WarehouseBox->currentIndex() < 0) {
        if (WarehouseFilter) {
            Messages::error(this, QStringLiteral("对不起，你没有选择要统计的仓库！"));
            WarehouseBox->setFocus();
        }
        return std::nullopt;
    }
    if (WarehouseChoice && conditions.warehouseName.isEmpty()) {
        Messages::error(this, QStringLiteral("对不起，你没有选择仓库！"));
        return std::nullopt;
    }
    std::optional<QString> own;
    // ownCondition is asked once, before or after runRefused per the setup; either path fills own
    // before it is dereferenced.
    if (m_setup.ownConditionFirst && !(own = ownCondition()))
        return std::nullopt;
    if (runRefused(this, conditions, Contract != nullptr, m_setup.contractCheckedFirst,
                   m_setup.startAfterEnd))
        return std::nullopt;
    if (!m_setup.ownConditionFirst && !(own = ownCondition()))
        return std::nullopt;
    conditions.own = *own;
    // A sum over a figure the database reads as 0 would pass for the whole: nothing shows.
    if (figuresRefused(this, unreadableDocuments(conditions))) {
        showNoRows();
        m_shown.reset();
        return std::nullopt;
    }
    if (!prepared(conditions))
        return std::nullopt;
    // Only afterRun moves these into m_shown, after the list has been filled.
    m_pending = conditions;
    return statement(conditions);
}

void ReportWindow::afterRun()
{
    // Fitting runs after the rows are in the grid, so widths follow the new figures.
    if (m_setup.fitColumns)
        FitColumnsToContents(*QLDBGrid1);
    m_shown = m_pending;
    resultShown();
}

void ReportWindow::handReport()
{
    // A design without a run shows the conditions as they stand.
    const Conditions conditions = ListQuery().active() && m_shown ? *m_shown : conditionsAsShown();
    Report &report = m_data.NewReport();
    if (Contract)
        setContractVariables(report, conditions.contract);
    if (WarehouseBox || WarehouseChoice)
        report.setVariable(QStringLiteral("仓库名称"), conditions.warehouseName);
    if (EndBox) {
        report.setVariable(QStringLiteral("开始日期"), conditions.start);
        report.setVariable(QStringLiteral("结束日期"), conditions.end);
    }
    handResult(report);
}

QPushButton *ReportWindow::addSecondStyle(int reportTemplate)
{
    PrintButton->setText(QStringLiteral("打印样式一"));
    QPushButton *second = printButton(
        m_data, this, [this, reportTemplate] { DesignWith(reportTemplate); },
        QStringLiteral("打印样式二"));
    connect(second, &QPushButton::clicked, this,
            [this, reportTemplate] { PrintWith(reportTemplate); });
    // The second button goes right after the first. Its click prints the given template, and its
    // design action designs it.
    buttonBar()->insertWidget(buttonBar()->indexOf(PrintButton) + 1, second);
    return second;
}

ResultSet ReportWindow::shaped(ResultSet rows) const
{
    // m_pending is kept after a run, so shaping later rows uses the last run's conditions; before
    // any run the boxes' current conditions are used.
    return worked(std::move(rows), m_pending ? *m_pending : conditionsAsShown());
}

ResultSet ReportWindow::worked(ResultSet rows, const Conditions &) const
{
    // Without a shaper the rows pass through unchanged.
    if (m_shaper)
        m_shaper(rows);
    return rows;
}
