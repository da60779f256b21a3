#pragma once

#include "gridcolumn.h"
#include "query.h"
#include "resultset.h"

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QPushButton;
class Tdata;
class TQLDBGrid;

// What the read-only list windows share: a bar of conditions over a read-only grid of one
// query, a button that runs it, "打印" (with "报表设计" for the administrator) and a button
// that closes the window. Printing does nothing before the first run.
class ListReportWindow : public QWidget
{
    Q_OBJECT

public:
    void Run();    // the run button: "统计", "确认"...
    void Print();  // "打印"
    void Design(); // "报表设计"
    // The same with another of the window's templates (a second print style).
    void PrintWith(int reportTemplate);
    void DesignWith(int reportTemplate);

    Query &ListQuery() { return m_query; }
    TQLDBGrid *QLDBGrid1 = nullptr;
    QPushButton *RunButton = nullptr, *PrintButton = nullptr, *CloseButton = nullptr;

protected:
    using Footer = GridColumn::Footer;
    using Column = GridColumn;
    struct Captions {
        const char *window;
        const char *run;
        const char *close;
    };
    ListReportWindow(Tdata &data, const Captions &captions, const QList<Column> &columns,
                     int reportTemplate, QWidget *parent);

    QHBoxLayout *filterBar() const { return m_filters; }
    QHBoxLayout *buttonBar() const { return m_buttons; }

    // The statement of a run for the conditions as they stand now, or nothing when they are
    // refused (the window has told the operator, and the list stays as it was).
    virtual std::optional<BoundStatement> prepareRun() = 0;
    // The variables and data set of the printout.
    virtual void handReport() = 0;
    // Whether the figures shown still belong to what the conditions show.
    virtual bool conditionsMatchFigures() const { return true; }
    // Called when a run has opened the list.
    virtual void afterRun() {}
    // Whether a run shows the wait popup; a window that shows its own progress says no.
    virtual bool waitsWithPopup() const { return true; }
    // The rows the list shows, worked out from those the statement returned: figures the
    // database cannot give exactly (products of decimals on SQLite) are taken here. The rows
    // come by value, so a window that only amends them works on them without a copy.
    virtual ResultSet shaped(ResultSet rows) const { return rows; }
    // Empties the list and its footers: a run that must not show its figures.
    void showNoRows();

    Tdata &m_data;

private:
    static constexpr int MaxColumnWidth = 150; // pixels
    void fitColumns();

    // The list's query, its rows shaped by the window.
    class ListRows : public Query
    {
    public:
        ListRows(const ListReportWindow &window, RemoteConnection *connection)
            : Query(connection), m_window(window)
        {
        }

    protected:
        void openData() override;

    private:
        const ListReportWindow &m_window;
    };

    ListRows m_query;
    QList<Column> m_columns;
    QHBoxLayout *m_filters;
    QHBoxLayout *m_buttons;
    int m_template;
};
