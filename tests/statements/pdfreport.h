#pragma once

#include "enginereport.h"
#include "reportservice.h"

// "打印" of a window with the shipped template written to a PDF file instead of previewed or
// printed: the first to `pdf`, every later one beside it ("pdf-2.pdf", ...), all in `files`.
class PdfReport : public EngineReport
{
public:
    PdfReport(ReportService &service, const QString &pdf)
        : EngineReport(service), m_service(service), m_pdf(pdf)
    {
    }
    void previewReport(int templateNumber) override
    {
        number = templateNumber;
        const QString file =
            files.isEmpty() ? m_pdf : QStringLiteral("%1-%2.pdf").arg(m_pdf).arg(files.size() + 1);
        m_service.report().setFileName(m_service.templatePath(templateNumber));
        exported = m_service.report().load() && m_service.report().exportPdf(file, &error);
        if (error.isEmpty())
            error = m_service.report().lastError();
        files << file;
    }
    void printReport(int templateNumber) override { previewReport(templateNumber); }

    int number = 0;
    bool exported = false;
    QString error;
    QStringList files;

private:
    ReportService &m_service;
    QString m_pdf;
};
