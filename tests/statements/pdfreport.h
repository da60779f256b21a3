#pragma once

#include "enginereport.h"
#include "reportservice.h"

// "打印" of a window with the shipped template printed to a PDF file instead of previewed.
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
        m_service.report().setFileName(m_service.templatePath(templateNumber));
        exported = m_service.report().load() && m_service.report().exportPdf(m_pdf, &error);
        if (error.isEmpty())
            error = m_service.report().lastError();
    }

    int number = 0;
    bool exported = false;
    QString error;

private:
    ReportService &m_service;
    QString m_pdf;
};
