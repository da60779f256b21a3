/*
 * Hands the statement engines' report calls on to the shared report service. Variables and data
 * sets go into the service's report, with each declared figure kind setting its field's kind and
 * print pattern. Preview, print and design go through reportscreen with the given parent.
 */
#include "enginereport.h"

#include "datasetsource.h"
#include "figureformat.h"
#include "reportdatasource.h"
#include "reportscreen.h"
#include "reportservice.h"

#include <memory>

void EngineReport::clearReport()
{
    m_service.clearReport();
}

void EngineReport::setVariable(const QString &name, const QVariant &value)
{
    m_service.report().setVariable(name, value);
}

void EngineReport::addDataSet(const QString &name, const ResultTable &table)
{
    auto source = std::make_shared<MemoryDataSource>(table.fields);
    // A figure whose kind the engine declares prints in its kind's format.
    for (int f = 0; f < table.figures.size(); ++f)
        if (const Figure kind = table.figures.at(f); kind != Figure::None) {
            source->setFieldFigure(f, kind);
            source->setFieldFormat(f, figureformat::patternOf(kind));
        }
    for (const QVariantList &row : table.rows)
        source->appendRow(row);
    // This runs after the engine's kinds and patterns are set, so the shown table's figure and
    // date formats win wherever showAsIn sets one.
    if (m_shown)
        showAsIn(*source, *m_shown);
    m_service.report().addDataSet(name, source);
}

void EngineReport::previewReport(int templateNumber)
{
    reportscreen::previewReport(m_service, templateNumber, m_parent);
}

void EngineReport::printReport(int templateNumber)
{
    reportscreen::printReport(m_service, templateNumber, m_parent);
}

void EngineReport::designReport(int templateNumber)
{
    reportscreen::designReport(m_service, templateNumber, m_parent);
}
