#include "batchreport.h"

#include "reportbatch.h"
#include "reportscreen.h"
#include "reportservice.h"

#include <stdexcept>

BatchReport::BatchReport(ReportService &service) : EngineReport(service), m_service(service) {}

BatchReport::~BatchReport() = default;

void BatchReport::start(std::unique_ptr<ReportBatch> batch)
{
    m_batch = std::move(batch);
    m_notes.clear();
}

void BatchReport::printReport(int templateNumber)
{
    const ReportService::Loaded loaded = m_service.loadTemplate(templateNumber);
    if (!loaded.ready)
        throw std::runtime_error(loaded.problem.toStdString());
    const PreparedReport prepared = m_service.report().prepare();
    for (const QString &note : {loaded.told(), prepared.notice}) {
        if (!note.isEmpty() && !m_notes.contains(note))
            m_notes << note;
    }
    // Where the screen and the printer are stood in for, each statement goes there as any
    // printout does, with the kinds its figures print in.
    if (reportscreen::intercepted(m_service.report()))
        return;
    QString error;
    if (!m_batch->add(prepared, &error))
        throw std::runtime_error(error.toStdString());
}

bool BatchReport::finish(QWidget *parent, QString *error)
{
    return m_batch->finish(parent, error);
}

int BatchReport::printed() const
{
    return m_batch ? m_batch->count() : 0;
}
