#pragma once

#include "pdftext.h"
#include "report.h"

#include <QTemporaryDir>

// The text of a shipped template printed to PDF with what the window handed to `report`, as
// pdftotext reads it back; the template's or the printer's error in `error` otherwise.
inline QString printedPdfText(Report &report, int number, QString *error)
{
    report.setFileName(QStringLiteral(QINTRA_REPORT_DIR "/%1.apt").arg(number));
    if (!report.load()) {
        *error = report.lastError();
        return {};
    }
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("out.pdf"));
    if (!report.exportPdf(pdf, error))
        return {};
    return pdfText(pdf);
}
