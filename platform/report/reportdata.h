#pragma once

#include "reportdatasource.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// Named values a template shows as [name]: a text, a date or a number. Names match without
// regard to letter case; the first spelling set is the one listed.
class ReportVariables
{
public:
    void set(const QString &name, const QVariant &value);
    bool contains(const QString &name) const;
    QVariant value(const QString &name) const; // invalid when not set
    QStringList names() const { return m_names; }
    void clear();

private:
    QStringList m_names;
    QHash<QString, QVariant> m_values; // by case-folded name
};

// Everything a template is filled from: the named data sets and the variables of one
// printout, and the global variables every printout sees.
class ReportData
{
public:
    void addDataSet(const QString &name, std::shared_ptr<const ReportDataSource> source);
    const ReportDataSource *dataSet(const QString &name) const; // nullptr when absent
    QStringList dataSetNames() const;

    ReportVariables &variables() { return m_variables; }
    const ReportVariables &variables() const { return m_variables; }
    // Not owned; the report service keeps them for the whole program.
    void setGlobals(const ReportVariables *globals) { m_globals = globals; }

    // A variable of this printout, else a global one; invalid when neither is set.
    QVariant variable(const QString &name) const;
    QStringList variableNames() const;

    // Drops the data sets and the variables of this printout; the globals stay.
    void clear();

private:
    struct NamedSource {
        QString name;
        std::shared_ptr<const ReportDataSource> source;
    };
    QList<NamedSource> m_dataSets;
    ReportVariables m_variables;
    const ReportVariables *m_globals = nullptr;
};
