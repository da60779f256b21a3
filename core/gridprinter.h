#pragma once

#include "gridprinterlayout.h"
#include "preparedreport.h"
#include "report.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class DataSet;
class ReportPreviewDialog;
class Tdata;
class TQLCustomDBGrid;

// The grid printer ("打印预览"): prints what a grid shows, with no template of its own to
// design first. The page is laid out at run time from the grid's columns, widths and footer
// totals and from the report's section of config_print.ini (paper, margins, heights, title,
// notes); a layout the administrator designed and saved as "grid-<name>.apt" in the report
// folder takes its place. A window prints its grid like this:
//
//     TFormF_print printer(data, this);
//     printer.SetReportName(QStringLiteral("dzd_rept"));
//     printer.SetTitle(companyName + windowTitle());
//     printer.AddVariable(QStringLiteral("htbh"), htbh);
//     printer.LoadGridView(*grid);
//     if (printer.BuildReport())
//         printer.Preview();   // or Print(), or Design() for the layout
//
// The variables "kpr" (the operator), "gsmc", "lxdh" and "gsdz" (the company's name,
// telephone and address) are there from the start.
class TFormF_print
{
public:
    explicit TFormF_print(Tdata &data, QWidget *owner = nullptr);
    ~TFormF_print();
    TFormF_print(const TFormF_print &) = delete;
    TFormF_print &operator=(const TFormF_print &) = delete;

    // Names the section of config_print.ini and the designed layout.
    void SetReportName(const QString &name);
    QString ReportName() const { return m_reportName; }
    // Printed when config_print.ini gives no "标题".
    void SetTitle(const QString &title);
    QString Title() const { return m_title; }

    // The page as the caller fixes it, in place of the report's section of config_print.ini
    // (its columns and notes included): for a list whose printout is not the site's to lay out.
    void SetSettings(const gridprint::Settings &settings);

    // Adding never replaces: the report sees the first value of a name.
    void AddVariable(const QString &name, const QString &value);
    bool HasVariable(const QString &name) const;
    QString GetVariable(const QString &name) const;

    // The grid's visible columns (caption, width, field), its footer sums and counts, and
    // its data set; grouped rows print in the grid's groups, each under its caption and over
    // its group sums.
    void LoadGridView(TQLCustomDBGrid &grid);
    // The same with a two-row head: each band's caption over its next `columns` visible
    // columns, left to right.
    void LoadBandedGridView(TQLCustomDBGrid &grid, const QList<gridprint::ColumnBand> &bands);
    // A data set alone: the columns then come from config_print.ini.
    void SetDataSet(DataSet *dataSet);

    // Lays the report out (or reads the designed layout) and prepares it from the rows the
    // data set holds now; false when there is nothing to print or the designed layout
    // cannot be read (told in a message).
    bool BuildReport();
    bool UsesDesignedLayout() const { return m_designed; }

    // After BuildReport: the modal, maximised preview; the default printer; a PDF file.
    void Preview();
    std::unique_ptr<ReportPreviewDialog> MakePreview() const;
    bool Print();
    bool ExportPdf(const QString &path, QString *error = nullptr) const;
    // Opens the designer on the layout shown; saving it makes it this report's designed
    // layout from then on. False when nothing was saved.
    bool Design();

    Report &frReport1() { return m_report; }
    const PreparedReport &Prepared() const { return m_prepared; }

    // "<report folder>grid-<name>.apt"; empty when the name is too short to name a layout.
    QString LayoutPath() const;
    // config_print.ini in the program's folder, the report folder's parent.
    QString ConfigPath() const;

private:
    void resetLayout();
    void loadGrouping(TQLCustomDBGrid &grid);

    Tdata &m_data;
    QPointer<QWidget> m_owner;
    QString m_reportName;
    QString m_title;
    QList<QPair<QString, QString>> m_variables;
    DataSet *m_dataSet = nullptr;
    QList<gridprint::Column> m_columns;
    QList<QString> m_footers;
    QList<gridprint::ColumnBand> m_bands;
    // The grid's grouping: the field, the order of the groups, the caption's title and the
    // group sums' expressions per column.
    struct Grouping {
        QString field;
        bool descending = false;
        QString title;
        QList<QString> sums;
    };
    std::optional<Grouping> m_grouping;
    std::optional<gridprint::Settings> m_settings;

    Report m_report;
    PreparedReport m_prepared;
    bool m_built = false;
    bool m_designed = false;
};
