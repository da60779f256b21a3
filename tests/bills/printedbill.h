#pragma once

#include "pdftext.h"
#include "report.h"
#include "tdata.h"

#include <QTemporaryDir>

// The text of the shipped template `number` printed to PDF with what the bill handed the
// report; empty, with the failure in `error`, when it could not be printed.
inline QString printedText(Tdata &data, int number, QString *error)
{
    Report &report = data.ACReport();
    report.setFileName(QStringLiteral(QINTRA_REPORT_DIR "/%1.apt").arg(number));
    if (!report.load()) {
        *error = report.lastError();
        return QString();
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    return report.exportPdf(pdf, error) ? pdfText(pdf) : QString();
}
