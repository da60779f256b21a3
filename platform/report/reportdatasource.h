#pragma once

#include "figure.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

// What a report reads of one named data set: a read-only table. A value is qint64, double,
// Decimal, QString, QDate, QDateTime, bool, or an invalid QVariant for null.
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;

    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual QVariant value(int row, int field) const = 0;
    // The format a window shows the field in ("#,##0.00", "0.####", "yyyy-MM-dd"), in the
    // windows' own pattern language, empty for its general text; nothing where no window shows
    // it (rows built for the printout alone). A figure prints as its window shows it.
    virtual std::optional<QString> fieldFormat(int /*field*/) const { return std::nullopt; }
    // What the field's figures stand for, as the column it is read from declares it (a kind
    // prints in its kind's format, which fieldFormat() gives); None where no column declares it.
    virtual Figure fieldFigure(int /*field*/) const { return Figure::None; }

    // Templates name fields as the windows' queries do, without regard to letter case.
    int fieldIndex(const QString &name) const;
};

// Rows held in memory: the result tables that windows and engines build themselves, and
// the data of tests.
class MemoryDataSource : public ReportDataSource
{
public:
    explicit MemoryDataSource(const QStringList &fields);

    // A text field of a fixed size in GBK bytes, as the report's shipped templates expect:
    // longer texts are cut at the limit, never inside a character.
    void setTextLimit(const QString &field, int maxBytes);
    void setFieldFormat(int field, const std::optional<QString> &format);
    // The kind of figure the field's column declares; its format is set apart.
    void setFieldFigure(int field, Figure kind);
    // Values in field order; missing trailing values are null.
    void appendRow(const QVariantList &values);

    int rowCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int row, int field) const override;
    std::optional<QString> fieldFormat(int field) const override { return m_formats.value(field); }
    Figure fieldFigure(int field) const override { return m_figures.value(field, Figure::None); }

private:
    QStringList m_fields;
    QList<std::optional<QString>> m_formats;
    QList<Figure> m_figures;
    QList<int> m_limits; // 0 = unlimited
    QList<QVariantList> m_rows;
};
