#pragma once

#include "statementreport.h"

class DataSet;
class QWidget;
class ReportService;

// The statement engines' report hand-off on the program's shared report: the engine's
// variables and result table go into the report, its template number to the preview,
// the printer or the designer.
class EngineReport : public StatementReport
{
public:
    // Each figure prints as the engine's table declares its kind. `shown`: the window's table
    // the engine's rows are copied into, whose fields of figures and dates give the printout's
    // the formats they show in over the engine's.
    explicit EngineReport(ReportService &service, QWidget *parent = nullptr,
                          const DataSet *shown = nullptr)
        : m_service(service), m_parent(parent), m_shown(shown)
    {
    }

    void clearReport() override;
    void setVariable(const QString &name, const QVariant &value) override;
    void addDataSet(const QString &name, const ResultTable &table) override;
    void previewReport(int templateNumber) override;
    void printReport(int templateNumber) override;
    void designReport(int templateNumber) override;

private:
    ReportService &m_service;
    QWidget *m_parent;
    const DataSet *m_shown;
};
