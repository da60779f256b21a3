/*
 * A StatementReport that records what it is given instead of producing a report: calls in order,
 * variables by name, and the name and table of the last data set.
 */
#pragma once

#include "statementreport.h"

#include <QStringList>
#include <QVariantMap>

// What the report hand-off received.
struct RecordedReport : StatementReport {
    QStringList calls;
    QVariantMap variables;
    QString dataSet;
    ResultTable table;
    void clearReport() override { calls << "clear"; }
    void setVariable(const QString &name, const QVariant &value) override
    {
        variables.insert(name, value);
    }
    void addDataSet(const QString &name, const ResultTable &t) override
    {
        // Only the last data set is kept; a second call overwrites the first.
        dataSet = name;
        table = t;
    }
    void previewReport(int n) override { calls << QStringLiteral("preview %1").arg(n); }
    void printReport(int n) override { calls << QStringLiteral("print %1").arg(n); }
    void designReport(int n) override { calls << QStringLiteral("design %1").arg(n); }
};
