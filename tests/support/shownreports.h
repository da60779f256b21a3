#pragma once

#include "pdftext.h"
#include "report.h"
#include "reportscreen.h"

#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

// While alive, stands in for the report preview and the printer: each report a window would
// show or print is kept by the number of its template, and nothing modal opens. With
// `readText` set, the text each one would print is kept too, read from a PDF of it.
struct ShownReports {
    QList<int> numbers;
    QStringList texts;
    bool readText = false;

    ShownReports()
    {
        reportscreen::setOutputInterceptor([this](const Report &report) {
            numbers << QFileInfo(report.fileName()).baseName().toInt();
            if (!readText)
                return;
            QTemporaryDir dir;
            const QString pdf = dir.filePath(QStringLiteral("shown.pdf"));
            QString error;
            texts << (report.exportPdf(pdf, &error) ? pdfText(pdf) : error);
        });
    }
    ~ShownReports() { reportscreen::setOutputInterceptor({}); }
    ShownReports(const ShownReports &) = delete;
    ShownReports &operator=(const ShownReports &) = delete;
};
