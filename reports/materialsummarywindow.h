#pragma once

#include "materialsummaries.h"
#include "reportwindow.h"

#include <QList>

class QCheckBox;

// The windows of the material summaries of a contract (materialsummaries.h): three of one
// design, one row of materialSummaries() each; two of them count either a period or every
// movement.
struct MaterialSummary {
    const char *windowClass; // as the menu table names it
    const char *caption;
    ReportWindow::Contracts contracts;
    materialsummaries::Sums sums; // its nets' non-zero sums keep a row under "已结清不显示"
    int allTemplate;
    int periodTemplate; // 0: the window counts every movement only
    const char *allRunCaption;
    const char *dataSetName;
    const char *emptyMessage;
    // The banded grid of issues, returns, storage and rent, the largest issue first.
    bool banded = false;
};

const QList<MaterialSummary> &materialSummaries();

class MaterialSummaryWindow : public ReportWindow
{
    Q_OBJECT

public:
    MaterialSummaryWindow(Tdata &data, const MaterialSummary &summary, QWidget *parent = nullptr);

    const MaterialSummary &summary() const { return m_summary; }

    void RunAllTime();              // "统计所有当前在租材料"…
    QCheckBox *CheckBox1 = nullptr; // "已结清不显示"
    // The all-time row's commands; none where the window counts every movement only.
    QPushButton *AllRunButton = nullptr, *AllPrintButton = nullptr, *AllDesignButton = nullptr,
                *DesignButton = nullptr;
    // The template of the rows shown: an all-time run's or a period run's.
    int shownTemplate() const;

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
    void resultShown() override;
    ResultSet worked(ResultSet rows, const Conditions &conditions) const override;
    bool runsOverPeriod() const override { return !m_allTimeRun; }

private:
    static QList<Column> columnsOf(const MaterialSummary &summary);
    void printShown();
    void designIfShown(int reportTemplate);

    const MaterialSummary &m_summary;
    bool m_allTimeRun = false;
    mutable ResultSet m_statementOrder; // the rows as the statement orders them, for the print
};
