#pragma once

#include "report.h"

#include <QStringList>

// Every text the printout of a shipped template shows for what was handed to the report,
// or the template's error.
inline QStringList printedTexts(Report &report, const QString &templateFile)
{
    report.setFileName(templateFile);
    if (!report.load())
        return {report.lastError()};
    QStringList texts;
    for (const PreparedPage &page : report.prepare().pages)
        for (const PreparedRow &row : page.rows)
            for (const PreparedCell &cell : row.cells)
                texts << cell.text;
    return texts;
}
