#pragma once

#include "crosstab.h"
#include "reportwindow.h"

#include <QWidget>

#include <memory>
#include <optional>

class MemTable;
class Report;
class QDateEdit;
class QFormLayout;
class QHBoxLayout;
class QPushButton;
class TFormF_print;
class TQLDBGrid;
class Tdata;

// The frame of the statements whose columns are the materials that occur: a period, a
// contract where the statement is about one, a grid over a table rebuilt at every run, and
// "统计", "打印" and "关闭" (with "打印设计" where the window has it), printed through the grid
// printer. A print names the conditions of the rows it shows, not those of the boxes.
class CrossTabWindow : public QWidget
{
    Q_OBJECT

public:
    struct Setup {
        ReportWindow::Period period = ReportWindow::Period::MonthToDate;
        ReportWindow::Contracts contracts = ReportWindow::Contracts::LeaseOut;
        const char *reportName = "dzd_rept";
        bool designButton = true; // "打印设计", for every operator
        const char *runCaption = "统计";
        // A numbered template in place of the grid printer: "打印", with "报表设计" for the
        // administrator; the window hands the printout its data.
        int templateNumber = 0;
        // The run shows its own progress, item by item, in place of the wait popup.
        bool ownProgress = false;
        // The tables of bill figures the statement reads, as a report window's: its rule
        // takes them from the statements it runs.
        QStringList bills = {};
    };

    void Run();    // "统计"
    void Print();  // "打印": the grid printer's preview
    void Design(); // "打印设计": the grid printer's designer

    // Lays the printout out as "打印" does; false when there is nothing to print.
    bool PreparePrint(TFormF_print &printer);

    QDateEdit *StartBox = nullptr; // "开始日期"
    QDateEdit *EndBox = nullptr;   // "结束日期"
    ContractChoice *Contract = nullptr;
    TQLDBGrid *Grid1DB = nullptr;
    QPushButton *RunButton = nullptr, *PrintButton = nullptr, *DesignButton = nullptr,
                *CloseButton = nullptr;

    MemTable &MemData() { return *m_table; }
    const std::optional<ReportConditions> &shown() const { return m_shown; }

protected:
    CrossTabWindow(Tdata &data, const QString &caption, const Setup &setup, QWidget *parent);
    ~CrossTabWindow() override;

    QHBoxLayout *filterBar() const { return m_filters; }
    // The contract box's form, to add rows beside it.
    QFormLayout *contractForm() const { return m_contractForm; }
    // The conditions as the boxes hold them.
    virtual ReportConditions conditions() const;
    virtual bool refused(const ReportConditions &conditions);
    // Fills the table for conditions that passed the checks; false keeps the previous result
    // (the window has told the operator why).
    virtual bool build(CrossTab &table, const ReportConditions &conditions) = 0;
    // The printout's variables besides the printer's own.
    virtual void addVariables(TFormF_print &printer, const ReportConditions &shown) const;
    // The numbered template's variables and data sets for the conditions shown.
    virtual void handReport(Report &report, const ReportConditions &shown);
    // Rebuilds the table, its grid columns and footers whole as `table` has them.
    void showTable(const CrossTab &table);

    Tdata &m_data;

private:
    Setup m_setup;
    QHBoxLayout *m_filters;
    QFormLayout *m_contractForm = nullptr;
    std::unique_ptr<MemTable> m_table;
    QList<CrossTab::Band> m_bands; // of the table shown
    std::optional<ReportConditions> m_shown;
};
