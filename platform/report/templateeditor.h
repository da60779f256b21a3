#pragma once

#include "bandgrid.h"
#include "reporttemplate.h"

#include <QString>

// The designer's edits of a template. The grid it edits is every band's rows one under the
// other ("grid rows") by the template's columns; every edit keeps the template readable:
// merged cells never overlap, group bands stay beside their detail band, bands keep the
// order in which a page shows them.
class TemplateEditor
{
public:
    struct RowRef {
        int band = -1;
        int row = -1;
    };

    explicit TemplateEditor(const ReportTemplate &report);
    // Another template in place of the one edited, as an edit to be saved.
    void replace(const ReportTemplate &report);

    const ReportTemplate &reportTemplate() const { return m_template; }
    bool isModified() const { return m_modified; }
    void setUnmodified() { m_modified = false; }

    int rowCount() const;
    int columnCount() const { return int(m_template.columns.size()); }
    RowRef rowRef(int gridRow) const;
    int gridRow(int band, int row) const;
    const Band &band(int index) const { return m_template.bands.at(index); }

    // The top left slot of the cell that covers a slot; the slot itself when nothing does.
    QPoint owner(int gridRow, int column) const;
    bool isCovered(int gridRow, int column) const; // under another slot's merged cell
    QSize span(int gridRow, int column) const;     // columns × rows
    QString cellText(int gridRow, int column) const;
    void setCellText(int gridRow, int column, const QString &text);
    StyleSpec cellStyle(int gridRow, int column) const; // what the cell itself gives
    void setCellStyle(int gridRow, int column, const StyleSpec &style);
    CellStyle resolvedStyle(int gridRow, int column) const;

    // Merges a rectangle of one band into its top left cell, which keeps the first text
    // found in reading order. Refused across bands or over part of a merged cell.
    bool merge(int top, int left, int bottom, int right, QString *error = nullptr);
    void unmerge(int gridRow, int column);

    void setRowHeight(int gridRow, double height);
    void setColumnWidth(int column, double width);
    void insertRow(int gridRow); // before it, in its band, like it
    bool removeRow(int gridRow, QString *error = nullptr);
    void insertColumn(int column, double width);
    bool removeColumn(int column, QString *error = nullptr);

    // The new band's index; -1, with the reason, when the template cannot take it. A group
    // header or footer goes beside the detail band `detail`.
    int addBand(BandKind kind, int detail = -1, QString *error = nullptr);
    void removeBand(int index); // a detail band takes its group bands along
    void setBandData(int index, const QString &dataSet, const QString &groupField);
    void setPage(const PageSetup &page);

private:
    TemplateRow &rowAt(int gridRow);
    const TemplateRow &rowAt(int gridRow) const;
    BandGrid gridOf(int band) const;
    int insertPosition(BandKind kind, int detail) const;

    ReportTemplate m_template;
    bool m_modified = false;
};
