#pragma once

#include "fieldtypes.h"
#include "figure.h"

#include <QList>
#include <QString>

#include <cstddef>

class DataSet;
class Field;

// A text of a column description: a literal of a table (UTF-8 or UTF-16, `nullptr` for none)
// or a text made at run time (a material's name). It is the QString it holds.
class ColumnText : public QString
{
public:
    ColumnText() = default;
    ColumnText(std::nullptr_t) {}
    ColumnText(const char *utf8) : QString(QString::fromUtf8(utf8)) {}
    ColumnText(const char16_t *utf16) : QString(QString::fromUtf16(utf16)) {}
    ColumnText(const QString &text) : QString(text) {}
    using QString::operator=;
};

// One column of a grid as every window family describes it, as data beside the grid: the
// list reports, the catalogues, the bills' lines, the statements, the cross tables and the
// windows that fill a table of their own. The grid side (`frames/gridcolumnsetup.h`) makes the
// grid's column from it; a family's own needs stay in a wrapper of its own (a cross table's
// kind of column, a window table's field type).
//
// The first four members are written in order (`{"jsdw", "单位", Footer::Text, "合计："}`); a
// column with a width or a column the operator does not edit is written with its names
// (`{.field = "clgg", .caption = "规格", .readOnly = true}`) or by `sized()`. A column of
// figures says what they stand for (`GridColumn{"hj", "数量"}.holding(Figure::Quantity)`, or
// `.kind` last among the names); its cells and its sum show as that kind shows
// (figureformat.h), and nothing else gives them a format.
struct GridColumn {
    // What the footer under the column shows.
    enum class Footer {
        None,
        Sum,   // the sum of the column's field (or of `sumField`)
        Count, // the number of rows
        Text,  // `footerText`
    };

    ColumnText field;
    ColumnText caption = {}; // empty: the field's own label
    Footer footer = Footer::None;
    ColumnText footerText = {}; // the text of a Text footer
    int width = -1;             // pixels; -1: as the grid (or the family) sizes it
    bool readOnly = false;      // in an editable grid: a column the operator does not edit
    ColumnText sumField = {};   // a Sum footer summing another field of the table
    Figure kind = Figure::None; // what the column's figures stand for
    // The words a Sum or Count footer puts before its figure ("合计：", "笔数：").
    ColumnText footerLabel = {};

    // The footer's format: its label before the figure, the figure as its kind shows (a
    // count of rows as a count); empty for a footer of no figure.
    QString footerFormat() const;
    // Gives a field of the column what it holds, and so the format its cells show.
    void describe(Field &field) const;
    GridColumn holding(Figure figure) const
    {
        GridColumn c = *this;
        c.kind = figure;
        return c;
    }
    GridColumn labelled(ColumnText label) const
    {
        GridColumn c = *this;
        c.footerLabel = std::move(label);
        return c;
    }

    // A column of a given width, the way catalogues and a window's own tables list theirs.
    static GridColumn sized(ColumnText field, ColumnText caption, int width, bool readOnly = false)
    {
        GridColumn c{std::move(field), std::move(caption)};
        c.width = width;
        c.readOnly = readOnly;
        return c;
    }
};

// A column of a table the window fills itself: the field it adds to the table (type and size
// as `DataSet::addDataField` takes them, the column's kind as the field's figure) and the grid
// column that shows it. One without caption is a field for the printout only.
struct TableColumn {
    FieldType type;
    int size;
    GridColumn column;
};

// Adds the fields of `columns` to a table that is not open yet.
void addTableFields(DataSet &table, const QList<TableColumn> &columns);
