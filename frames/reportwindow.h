#pragma once

#include "contractchoice.h"
#include "listreportwindow.h"
#include "reportcontracts.h"

#include <QDate>

#include <functional>
#include <optional>

class QCheckBox;
class QDateEdit;
class NameList;
class QFormLayout;
class QHBoxLayout;
class Report;
class RemoteConnection;
class WarehouseLookup;

// What a shown result came from.
struct ReportConditions {
    PickedContract contract;
    QDate start, end;
    QString own; // the window's own condition: a salesperson's name...
    int warehouse = 0;
    QString warehouseName;
    bool everyWarehouse = false; // the warehouse filter cleared
};

// Whether a run on `conditions` is refused, told to the operator in the window's order: the
// period ("start after end"), and the contract where the report needs one.
// `startAfterEnd` replaces the usual words for a start after the end.
bool runRefused(QWidget *window, const ReportConditions &conditions, bool needsContract,
                bool contractCheckedFirst, const char *startAfterEnd = nullptr);

// The bills holding a figure in `bills` (tables of figures) that is not a number, within the
// conditions' contract and warehouse.
QStringList unreadableIn(RemoteConnection &connection, const QStringList &bills,
                         const ReportConditions &conditions);
// Whether a run is refused because the documents `named` hold such a figure; the operator is
// told which.
bool figuresRefused(QWidget *window, const QStringList &named);
// The same for those in `bills` within the conditions' contract and warehouse.
bool figuresRefused(QWidget *window, RemoteConnection &connection, const QStringList &bills,
                    const ReportConditions &conditions);
// The same for those in the tables of figures `statement` reads.
bool figuresRefused(QWidget *window, RemoteConnection &connection, const BoundStatement &statement,
                    const ReportConditions &conditions);

// The frame of the report windows: a period, a contract where the report is about one, a
// read-only list, "统计", "打印" with "报表设计" and "关闭". A run checks the period and the
// contract in the window's order, and the result keeps the contract and the period it came
// from: a print after another pick still names the rows it shows.
class ReportWindow : public ListReportWindow
{
    Q_OBJECT

public:
    // The period boxes' first days, counted from today.
    enum class Period { MonthToDate, WholeMonth, Today, FiveYearsBack, NoPeriod };
    using Contracts = ReportContracts;
    // How the report is given its warehouse: not at all, from the list of every warehouse
    // (first selected), or in a lookup box over every warehouse, empty or on the first one.
    // CheckedList: the list behind a ticked check box "仓库名称"; cleared, every warehouse.
    enum class Warehouses { NoWarehouse, List, Lookup, LookupOnFirst, CheckedList };

    // Works the server's rows into those shown (texts cut, quantities summed by factor)
    // before any view or report sees them.
    using RowShaper = std::function<void(ResultSet &)>;

    struct Setup {
        Period period = Period::WholeMonth;
        Contracts contracts = Contracts::NoContract;
        bool contractCheckedFirst = false; // "no contract" told before "start after end"
        bool designForEveryone = false;    // "报表设计" for every operator, not only the admin
        Warehouses warehouses = Warehouses::NoWarehouse;
        // One day under this caption in place of the period (a settlement day): the run's
        // start and end are both that day.
        const char *dateCaption = nullptr;
        // The window's own condition (a person) is told before the period, right after the
        // warehouse.
        bool ownConditionFirst = false;
        // Each run fits the columns to the figures and captions they show.
        bool fitColumns = false;
        // What a start after the end is told in, where the report words it its own way.
        const char *startAfterEnd = nullptr;
        // "开始日期" is a ticked check box that cannot be cleared: the period always applies.
        bool periodAlwaysTicked = false;
    };

    using Conditions = ReportConditions;

    QDateEdit *StartBox = nullptr; // "开始日期"; none where the window takes one day
    QDateEdit *EndBox = nullptr;   // "结束日期", or the window's one day
    ContractChoice *Contract = nullptr;
    NameList *WarehouseBox = nullptr;           // "仓库名称", of a list
    WarehouseLookup *WarehouseChoice = nullptr; // "仓库名称", of a lookup
    QCheckBox *WarehouseFilter = nullptr;       // "仓库名称", over a checked list
    QCheckBox *PeriodFilter = nullptr;          // "开始日期", where it is always ticked

    // The conditions of the list on show; empty before the first run.
    const std::optional<Conditions> &shown() const { return m_shown; }

protected:
    ReportWindow(Tdata &data, const Captions &captions, const QList<Column> &columns,
                 int reportTemplate, const Setup &setup, RowShaper shaper, QWidget *parent);

    // The report's statement for conditions that passed the checks.
    virtual BoundStatement statement(const Conditions &conditions) const = 0;
    // The report's data sets and own variables, after the contract's and the period's.
    virtual void handResult(Report &report) = 0;
    // A run has shown its list.
    virtual void resultShown() {}
    // The window's own condition as it stands, or nothing when it is refused (the window has
    // told the operator): checked after the period and the contract, unless the setup says
    // it comes first.
    virtual std::optional<QString> ownCondition() { return QString(); }
    // The work a run does once every check has passed, before its statement (a refresh);
    // false when it failed (the window has told the operator) and nothing is to be queried.
    virtual bool prepared(const Conditions &) { return true; }
    // A second print style: "打印" becomes "打印样式一", and "打印样式二" with its own
    // "报表设计" prints `reportTemplate`.
    QPushButton *addSecondStyle(int reportTemplate);
    // The rows shown, worked out from the statement's rows for the run's conditions; by
    // default the window's row shaper.
    virtual ResultSet worked(ResultSet rows, const Conditions &conditions) const;
    // The documents holding a figure that is not a number among those a run on `conditions`
    // reads; by default those of the tables of figures its statement reads.
    virtual QStringList unreadableDocuments(const Conditions &conditions);
    // Whether the run under way takes the period boxes; one that does not (a window's
    // all-time run) runs without a period and prints empty dates.
    virtual bool runsOverPeriod() const { return true; }

    std::optional<BoundStatement> prepareRun() final;
    void handReport() final;
    void afterRun() final;
    ResultSet shaped(ResultSet rows) const final;

private:
    Conditions conditionsAsShown() const;

    Setup m_setup;
    RowShaper m_shaper;
    std::optional<Conditions> m_pending; // of the run under way
    std::optional<Conditions> m_shown;
};

// A row of a table of windows that differ only in data: the class the menu table names, the
// caption, what the window reports, its print styles' templates (the second 0 where there is
// none) and its data set's name.
template <class K> struct ReportRow {
    using Kind = K;
    const char *windowClass;
    const char *caption;
    Kind kind;
    int reportTemplate;
    int secondTemplate;
    const char *dataSetName;
};

// The conditions bar of a report: the contract box with its labels where the report is about
// a contract, and the period boxes with their defaults.
struct ConditionBoxes {
    ContractChoice *contract = nullptr;
    QFormLayout *contractForm = nullptr;
    QDateEdit *start = nullptr; // none where the report takes one day
    QDateEdit *end = nullptr;   // none without a period
    QFormLayout *periodForm = nullptr;
};
ConditionBoxes addConditionBoxes(Tdata &data, QWidget *window, QHBoxLayout *bar,
                                 ReportWindow::Period period, ReportWindow::Contracts contracts,
                                 const char *dateCaption = nullptr);

// The first day and the last day of a period default, for `today`.
std::pair<QDate, QDate> periodDefault(ReportWindow::Period period, QDate today);
