#pragma once

#include "reporttemplate.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>

// A report laid out on pages with every text filled in: what the preview shows, the printer
// and the PDF writer draw, and the spreadsheet export writes. Geometry in millimetres from
// the paper's top left corner.
struct PreparedCell {
    QRectF rect;
    QString text;
    int style = 0; // index into PreparedReport::styles
    int column = 0;
    int colSpan = 1;
    int rowSpan = 1;
    // The number behind the text when the cell shows one numeric field alone, rounded as
    // printed, so that a spreadsheet gets a number it can add up (invalid otherwise); the
    // date when it shows one date field alone; and the pattern either is shown in.
    QVariant number;
    QDateTime date;
    QString numberFormat;
    // How a figure or code too wide for its cell even at the smallest size prints, as the
    // layout decided with the row's height: so the preview, the printer and the PDF, whatever
    // their resolution, print it alike.
    enum class Whole { OneLine, Lines, Marks };
    Whole whole = Whole::OneLine;
};

struct PreparedRow {
    double top = 0;
    double height = 0;
    BandKind band = BandKind::Detail;
    QList<PreparedCell> cells;
};

struct PreparedPage {
    QList<PreparedRow> rows;
};

struct PreparedReport {
    PageSetup page;
    QList<double> columns;
    QList<CellStyle> styles;
    QList<PreparedPage> pages;
    // What the operator is told when it is shown or printed: the paper it went onto in place
    // of the template's (see PageFit), a text a whole page could not hold; empty when nothing
    // needs saying.
    QString notice;

    int pageCount() const { return int(pages.size()); }
};
