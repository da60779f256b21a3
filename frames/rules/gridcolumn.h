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
// The first six members are written in order (`{"hj", "金额", Footer::Sum, nullptr, "0.00"}`);
// a column with a width or a column the operator does not edit is written with its names
// (`{.field = "clgg", .caption = "规格", .readOnly = true}`) or by `sized()`. A column of
// figures says what they stand for (`GridColumn{"hj", "数量"}.holding(Figure::Quantity)`,
// or `.kind` last among the names); its cells and its sum show as that kind shows.
struct GridColumn {
    // An amount of money as every window shows it, in cells, footers and form fields: two
    // decimals, the thousands grouped.
    static constexpr const char16_t *MoneyFormat = u"#,##0.00";
    // A price in the general number format, the places it holds and no more (120, 2.5,
    // 0.0125), also where it is held in a money field.
    static constexpr const char16_t *PriceFormat = u"0.#######";
    // A weight in tonnes: at most four places, as the bills show theirs.
    static constexpr const char16_t *WeightFormat = u"0.####";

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
    ColumnText footerText = {};   // the text of a Text footer
    ColumnText format = {};       // the field's display format, for cells and a Sum footer
    ColumnText footerFormat = {}; // the footer's own, where it differs from the cells'
    int width = -1;               // pixels; -1: as the grid (or the family) sizes it
    bool readOnly = false;        // in an editable grid: a column the operator does not edit
    ColumnText sumField = {};     // a Sum footer summing another field of the table
    Figure kind = Figure::None;   // what the column's figures stand for

    // The display format of a kind of figure: money to the fen and grouped, a weight to four
    // places, a price to the places it holds; empty for the others, whose fields show every
    // place they hold in the general number format (a date its own).
    static QString formatOf(Figure kind);
    // The format the cells show: money always as its kind shows it, any other figure in the
    // column's own format where it gives one.
    QString shownFormat() const;
    // The format of a sum under the column: the footer's own, the column's where it puts a
    // label before the number or its kind does not decide, else the kind's.
    QString sumFormat() const;
    // Gives a field of the column what it holds and the format its cells show.
    void describe(Field &field) const;
    GridColumn holding(Figure figure) const
    {
        GridColumn c = *this;
        c.kind = figure;
        return c;
    }

    // The format the cells show: `format` without a label a sum's footer puts before its
    // number ("合计：0,0.00" shows its cells as "0,0.00"), so that no cell reads as a total.
    QString cellFormat() const;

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
// as `DataSet::addDataField` takes them, the column's format as the field's display format)
// and the grid column that shows it. One without caption is a field for the printout only.
struct TableColumn {
    FieldType type;
    int size;
    GridColumn column;
};

// Adds the fields of `columns` to a table that is not open yet.
void addTableFields(DataSet &table, const QList<TableColumn> &columns);
