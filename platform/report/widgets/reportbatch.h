#pragma once

#include "preparedreport.h"

#include <QDialog>
#include <QString>
#include <memory>

class QLineEdit;
class QPrinter;
class QRadioButton;

// The printouts of one run (a batch of statements) sent where the operator chose once: each
// printed as it comes on the printer chosen, or all of them into one PDF file, or shown
// together in one preview at the end.
class ReportBatch
{
public:
    enum class Target { Printer, Pdf, Preview };

    // `pdf`: the file of a PDF run.
    explicit ReportBatch(Target target, const QString &pdf = QString());
    ~ReportBatch();

    Target target() const { return m_target; }
    // The printer of a printer run, for the print dialog to set up before the first printout.
    QPrinter &printer();

    // One printout; false, with the reason, when it could not be printed.
    bool add(const PreparedReport &report, QString *error);
    // After the last printout: the PDF file written, or the preview shown. False, with the
    // reason, when the file could not be written.
    bool finish(QWidget *parent, QString *error);
    int count() const { return m_count; }

private:
    QString gatheringFile() const;

    Target m_target;
    QString m_pdf;
    std::unique_ptr<QPrinter> m_printer;
    PreparedReport m_gathered; // the pages of a PDF or preview run, one printout after another
    int m_count = 0;
};

// Where a run's printouts go: "打印机", "PDF文件" (with its file) or "预览".
class ReportBatchDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReportBatchDialog(QWidget *parent = nullptr);

    ReportBatch::Target target() const;
    QString pdfFile() const;

    QRadioButton *printerChoice = nullptr;
    QRadioButton *pdfChoice = nullptr;
    QRadioButton *previewChoice = nullptr;
    QLineEdit *pdfEdit = nullptr;

public slots:
    void accept() override;

private:
    void browse();
};
