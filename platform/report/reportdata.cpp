/*
 * Holds the variables and data sets a template is filled from, each found by name without regard
 * to letter case. ReportVariables keys its hash by the case-folded name and keeps the first
 * spelling in a separate list. ReportData keeps its data sets in insertion order, and reads a
 * global only when this printout lacks the name.
 */
#include "reportdata.h"

void ReportVariables::set(const QString &name, const QVariant &value)
{
    const QString key = name.toCaseFolded();
    // Only a new key adds its spelling, so setting "Total" and then "TOTAL" lists "Total" once and
    // holds the second value.
    if (!m_values.contains(key))
        m_names.append(name);
    m_values.insert(key, value);
}

bool ReportVariables::contains(const QString &name) const
{
    return m_values.contains(name.toCaseFolded());
}

QVariant ReportVariables::value(const QString &name) const
{
    return m_values.value(name.toCaseFolded());
}

void ReportVariables::clear()
{
    m_names.clear();
    m_values.clear();
}

void ReportData::addDataSet(const QString &name, std::shared_ptr<const ReportDataSource> source)
{
    // A name already present, in any letter case, keeps its place and first spelling; only its
    // source is replaced.
    for (NamedSource &named : m_dataSets) {
        if (named.name.compare(name, Qt::CaseInsensitive) == 0) {
            named.source = std::move(source);
            return;
        }
    }
    m_dataSets.append({name, std::move(source)});
}

const ReportDataSource *ReportData::dataSet(const QString &name) const
{
    for (const NamedSource &named : m_dataSets) {
        if (named.name.compare(name, Qt::CaseInsensitive) == 0)
            return named.source.get();
    }
    return nullptr;
}

QStringList ReportData::dataSetNames() const
{
    QStringList names;
    for (const NamedSource &named : m_dataSets)
        names.append(named.name);
    return names;
}

QVariant ReportData::variable(const QString &name) const
{
    if (m_variables.contains(name))
        return m_variables.value(name);
    return m_globals ? m_globals->value(name) : QVariant();
}

QStringList ReportData::variableNames() const
{
    QStringList names = m_variables.names();
    if (m_globals) {
        // A variable of this printout hides a global of the same name, so each name is listed
        // once.
        for (const QString &name : m_globals->names()) {
            if (!m_variables.contains(name))
                names.append(name);
        }
    }
    return names;
}

void ReportData::clear()
{
    m_dataSets.clear();
    m_variables.clear();
}
