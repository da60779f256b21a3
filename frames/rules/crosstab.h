#pragma once

#include "decimal.h"
#include "gridcolumn.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <utility>

// The result of a statement whose columns are the materials (loss types, fees...) that
// occur: one row per date, or per date and bill, one column per material. The windows feed
// it the grouped rows of their queries and show what it holds; it knows nothing of widgets.
//
// Cells are written where their row's date (and bill) says, whatever order the cells come
// in, so rows from a second query (the loss quantities of a date without material lines)
// find their row or start one of their own, in date (and bill) order.
class CrossTab
{
public:
    enum class Kind { Date, Bill, Number, Text };
    // What the footer shows under a number column.
    enum class Footer {
        Sum, // the sum of the figures as the cells show them
        None,
    };
    // A grid column with the kind of its values and, for numbers, what they stand for, which
    // alone gives their format; a number column's footer is the sum of its figures as they
    // show, until `setFooter`.
    struct Column : GridColumn {
        Kind holds = Kind::Number;
    };
    // A column of a family: the key its values are looked up by, and its caption.
    struct Heading {
        QString key;
        QString caption;
    };
    // A caption over the next `columns` columns, left to right.
    struct Band {
        QString caption;
        int columns = 0;
    };
    struct Row {
        QDate date;
        QString bill;
        QHash<QString, Decimal> cells; // by field; a column without a cell shows empty
        QHash<QString, QString> texts; // by field, of the text columns
    };

    // Forgets every column and row: a new run starts from nothing.
    void clear(bool byBill);
    bool byBill() const { return m_byBill; }

    // The date column, then by bill the bill-number column under `billCaption`; without a
    // caption the rows are still told apart by their bill, which no column shows.
    void addKeyColumns(const QString &billCaption);
    // Rows keyed by a text alone (a contract), in its collated order, instead of by date:
    // `addRow` and the cells then name the row by that key in place of the bill, with no
    // date. The key itself is no column; text columns show what the row is.
    void keyByText();
    void addTextColumn(const QString &field, const QString &caption, int width = 0);
    // The text of a text column in the row of the date (and bill), made when missing.
    void setText(const QDate &date, const QString &bill, const QString &field, const QString &text);
    bool hasRow(const QDate &date, const QString &bill) const;
    // One column per heading, in the headings' order, fields `fieldPrefix` + key.
    void addFamily(const QString &fieldPrefix, const QList<Heading> &headings, Figure figure,
                   int width = 0);
    void addColumn(const QString &field, const QString &caption, Figure figure, int width = 0);
    void setFooter(const QString &field, Footer footer);
    bool hasColumn(const QString &field) const { return m_fields.contains(field); }
    const QList<Column> &columns() const { return m_columns; }
    // Bands over the columns; none: a plain head.
    void setBands(const QList<Band> &bands) { m_bands = bands; }
    const QList<Band> &bands() const { return m_bands; }

    // A row of the date (and bill), though it may get no cell.
    void addRow(const QDate &date, const QString &bill) { row(date, bill); }

    // The value of a cell as the query returns it, 0 included; a second value of one cell is
    // added to it. Dropped when the table has no such column, or no date column.
    void add(const QDate &date, const QString &bill, const QString &field, const Decimal &value);
    // A value of the row as a whole (a fee), which every cell row of its date (bill) repeats:
    // written only when it is not 0, and once.
    void setNonZero(const QDate &date, const QString &bill, const QString &field,
                    const Decimal &value);

    // In date order, then bill order.
    QList<Row> rows() const;

private:
    using Key = std::pair<QDate, QString>;
    Row *row(const QDate &date, const QString &bill);

    bool m_byBill = false;
    bool m_keyed = false; // rows have their key columns, or are keyed by text
    QList<Column> m_columns;
    QList<Band> m_bands;
    QHash<QString, int> m_fields;
    QMap<Key, Row> m_rows;
    Row *m_last = nullptr; // QMap keeps its values in place
};
