#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// What a report reads of one named data set: a read-only table. A value is qint64, double,
// Decimal, QString, QDate, QDateTime, bool, or an invalid QVariant for null.
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;

    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual QVariant value(int row, int field) const = 0;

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
    // Values in field order; missing trailing values are null.
    void appendRow(const QVariantList &values);

    int rowCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(int row, int field) const override;

private:
    QStringList m_fields;
    QList<int> m_limits; // 0 = unlimited
    QList<QVariantList> m_rows;
};
