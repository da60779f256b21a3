#pragma once

#include "figure.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <utility>

// A field of an engine's result table and what its figures stand for, declared together so
// that no field is added without its kind.
struct ResultField {
    QString name;
    Figure figure = Figure::None;
};

// An engine's result table as plain data: field names and rows of values in field order
// (QString, QDate, Decimal, int, or null for a field left empty), and what the figures of each
// field stand for, in field order (a field past the list's end declares none). The kinds go
// with the table wherever it is printed, with a window or without (a batch), so a figure prints
// as its kind declares it.
struct ResultTable {
    QStringList fields;
    QList<QVariantList> rows;
    QList<Figure> figures;

    // Appends the fields, each with its kind.
    void declare(const QList<ResultField> &declared)
    {
        figures.resize(fields.size(), Figure::None);
        for (const ResultField &f : declared) {
            fields << f.name;
            figures << f.figure;
        }
    }
};

// The caller's table that CopyResultTo appends to: one call per row, field name to value;
// fields not named stay empty. The caller empties its table itself.
class ResultTarget
{
public:
    virtual ~ResultTarget() = default;
    virtual void appendRow(const QVariantMap &values) = 0;
};

// Appends every row of the table to the target, leaving out the empty values.
inline void copyRows(const ResultTable &table, ResultTarget &target)
{
    for (const QVariantList &cells : table.rows) {
        QVariantMap out;
        for (qsizetype i = 0; i < table.fields.size(); ++i) {
            if (!cells[i].isNull())
                out.insert(table.fields[i], cells[i]);
        }
        target.appendRow(out);
    }
}

// The rows copied, kept in a list (tests, batch jobs).
struct CopiedRows : ResultTarget {
    QList<QVariantMap> rows;
    void appendRow(const QVariantMap &values) override { rows.append(values); }
};

// The shared report of the program as an engine sees it. The window side provides it over
// the report layer, so the engines stay free of widgets; every call of one printout comes
// between clearReport and the preview, print or design of a template number.
class StatementReport
{
public:
    virtual ~StatementReport() = default;
    virtual void clearReport() = 0;
    virtual void setVariable(const QString &name, const QVariant &value) = 0;
    virtual void addDataSet(const QString &name, const ResultTable &table) = 0;
    virtual void previewReport(int templateNumber) = 0;
    virtual void printReport(int templateNumber) = 0;
    virtual void designReport(int templateNumber) = 0;

    // The columns a printout's template repeats a column for ("费用列"): a window's loss and
    // repair columns, as "field=caption" in the window's order.
    void setFeeColumns(const QList<std::pair<QString, QString>> &columns)
    {
        QStringList entries;
        for (const auto &[field, caption] : columns)
            entries << field + u'=' + caption;
        setVariable(QStringLiteral("费用列"), entries);
    }
};
