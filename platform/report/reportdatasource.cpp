/*
 * Finds fields by name without regard to letter case, and keeps a table in memory. Its format,
 * figure and byte-limit lists are sized to the field list when it is built, so one index check
 * fits every list.
 */
#include "reportdatasource.h"

#include "gbk.h"

int ReportDataSource::fieldIndex(const QString &name) const
{
    const QStringList names = fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

MemoryDataSource::MemoryDataSource(const QStringList &fields)
    : m_fields(fields), m_formats(fields.size()), m_figures(fields.size(), Figure::None),
      m_limits(fields.size(), 0)
{
}

void MemoryDataSource::setFieldFormat(int field, const std::optional<QString> &format)
{
    if (field >= 0 && field < m_formats.size())
        m_formats[field] = format;
}

void MemoryDataSource::setFieldFigure(int field, Figure kind)
{
    if (field >= 0 && field < m_figures.size())
        m_figures[field] = kind;
}

void MemoryDataSource::setTextLimit(const QString &field, int maxBytes)
{
    // An unknown field name is ignored.
    const int at = fieldIndex(field);
    if (at >= 0)
        m_limits[at] = maxBytes;
}

void MemoryDataSource::appendRow(const QVariantList &values)
{
    // Extra values are dropped and short rows are padded with null, so every stored row has one
    // value per field. Only string values are cut to a field's limit, and a limit set later leaves
    // rows already appended as they are.
    QVariantList row = values.mid(0, m_fields.size());
    while (row.size() < m_fields.size())
        row.append(QVariant());
    for (int i = 0; i < row.size(); ++i) {
        if (m_limits.at(i) > 0 && row.at(i).typeId() == QMetaType::QString)
            row[i] = gbk::truncateToBytes(row.at(i).toString(), m_limits.at(i));
    }
    m_rows.append(row);
}

QVariant MemoryDataSource::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows.at(row).at(field);
}
