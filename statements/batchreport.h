#pragma once

#include "enginereport.h"

#include <QStringList>
#include <memory>

class ReportBatch;

// The shared report of a batch run: each statement the engines print is laid out from its
// template (the shipped layout in place of a damaged or missing file) and handed to the
// run's destination. A statement that cannot be printed throws, naming why, so the run
// names its contract.
class BatchReport : public EngineReport
{
public:
    explicit BatchReport(ReportService &service);
    ~BatchReport() override;

    // A run to `batch`'s destination begins: nothing printed, nothing noted.
    void start(std::unique_ptr<ReportBatch> batch);
    void printReport(int templateNumber) override;
    // The run has ended: the PDF file written or the preview shown; false, with the reason,
    // when the file could not be written.
    bool finish(QWidget *parent, QString *error);
    int printed() const;
    // What the operator must know of the templates used (a file replaced by the shipped
    // layout) and of the paper (a table moved onto a larger one), each once.
    const QStringList &notes() const { return m_notes; }

private:
    ReportService &m_service;
    std::unique_ptr<ReportBatch> m_batch;
    QStringList m_notes;
};
