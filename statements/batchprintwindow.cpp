/*
 * Batch-prints rent bills for a list of contracts over a period. The operator picks a bill format,
 * the dates and the contracts. Run checks these, asks once where the output goes, and starts a
 * BatchPrintRun. A zero-interval timer then calls nextContract once per turn of the event loop,
 * and each call steps the run into the BatchReport. finish reports the counts, failures and notes.
 * Stopping or closing during a run only asks the run to end, and the contract in hand is finished
 * first.
 */
#include "batchprintwindow.h"

#include "batchreport.h"
#include "clock.h"
#include "contractpickers.h"
#include "datebox.h"
#include "messages.h"
#include "popups.h"
#include "reportbatch.h"
#include "tdata.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

// Fixed prefix of the status label, reused in each progress line.
const QString StatusCaption = QStringLiteral("处理状态");

} // namespace

TFormPldy::TFormPldy(Tdata &data, QStringList &selectedContracts,
                     std::unique_ptr<BatchReport> report, QWidget *parent)
    : QWidget(parent), m_data(data), m_selected(selectedContracts), m_report(std::move(report)),
      m_run(data.RADO(), data.companySettings())
{
    setWindowTitle(QStringLiteral("租费单批量打印"));
    auto *form = new QFormLayout;
    cxImageComboBox1 = new QComboBox;
    // Each item stores its format value, which Run reads back as an int.
    for (const BatchFormat &f : BatchPrintRun::formats())
        cxImageComboBox1->addItem(f.caption, f.value);
    form->addRow(QStringLiteral("帐单格式"), cxImageComboBox1);
    const QDate today = Clock::today();
    // The period defaults to the first day of the current month through today.
    cxDateEdit1 = datebox::create(QDate(today.year(), today.month(), 1));
    cxDateEdit2 = datebox::create(today);
    form->addRow(QStringLiteral("开始日期"), cxDateEdit1);
    form->addRow(QStringLiteral("结束日期"), cxDateEdit2);
    cxButtonEdit1 = new QLineEdit;
    cxButtonEdit1->setReadOnly(true);
    Ellipsis = new QToolButton;
    Ellipsis->setText(QStringLiteral("..."));
    connect(Ellipsis, &QToolButton::clicked, this, &TFormPldy::chooseContracts);
    auto *contract = new QHBoxLayout;
    contract->addWidget(cxButtonEdit1, 1);
    contract->addWidget(Ellipsis);
    form->addRow(QStringLiteral("合同编号"), contract);
    cxProgressBar1 = new QProgressBar;
    cxProgressBar1->setValue(0);
    form->addRow(cxProgressBar1);
    lbl5 = new QLabel(StatusCaption);
    form->addRow(lbl5);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cxButton1 = new QPushButton(QStringLiteral("打印"));
    cxButton2 = new QPushButton(QStringLiteral("关闭"));
    connect(cxButton1, &QPushButton::clicked, this, &TFormPldy::Run);
    connect(cxButton2, &QPushButton::clicked, this, &TFormPldy::closeOrStop);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // One contract per turn of the event loop: never a nested loop inside a contract.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &TFormPldy::nextContract);
    resize(460, 260);
}

TFormPldy::~TFormPldy() = default;

void TFormPldy::chooseContracts()
{
    // The picker edits m_selected in place, and the field shows only the first chosen contract. A
    // cancel or an empty pick clears the field, which makes Run return at once.
    TFormMultiHtzl picker(m_data, m_selected, this);
    const bool chosen = ModalRun::exec(picker) == TFormMultiHtzl::Picked && !m_selected.isEmpty();
    cxButtonEdit1->setText(chosen ? m_selected.first() : QString());
}

void TFormPldy::Run()
{
    // The isRunning check keeps a second click from starting a run over one already going.
    if (cxButtonEdit1->text().isEmpty() || isRunning())
        return;
    const QDate start = datebox::day(cxDateEdit1);
    const QDate end = datebox::day(cxDateEdit2);
    if (const std::optional<QString> refused = BatchPrintRun::refusal(start, end)) {
        Messages::error(this, *refused);
        return;
    }
    const QList<BatchContract> contracts = m_run.contracts(m_selected);
    // An empty contract list or a dismissed destination dialog ends Run without starting anything.
    if (contracts.isEmpty() || !chooseDestination())
        return;
    m_run.start(cxImageComboBox1->currentData().toInt(), start, end, contracts);
    // The bar runs from 0 to the contract count; with 12 contracts it reaches 12 as done() grows
    // after each step.
    cxProgressBar1->setRange(0, int(contracts.size()));
    cxProgressBar1->setValue(0);
    cxButton1->setEnabled(false);
    cxButton2->setText(QStringLiteral("停止"));
    m_timer.start();
}

// Where the run goes, asked once: the printer (with the print dialog), a PDF file or the
// preview. False when the operator turned back.
bool TFormPldy::chooseDestination()
{
    ReportBatchDialog choice(this);
    if (ModalRun::exec(choice) != QDialog::Accepted)
        return false;
    // The batch is created before the printer check because the print dialog below configures its
    // printer. Ownership then passes to the report.
    auto batch = std::make_unique<ReportBatch>(choice.target(), choice.pdfFile());
    if (choice.target() == ReportBatch::Target::Printer) {
        // With no printer installed, the run stops here with a warning instead of showing an empty
        // print dialog.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            Messages::warning(this, QStringLiteral("没有安装打印机，无法打印！"));
            return false;
        }
        QPrintDialog dialog(&batch->printer(), this);
        if (ModalRun::exec(dialog) != QDialog::Accepted)
            return false;
    }
    m_report->start(std::move(batch));
    return true;
}

void TFormPldy::nextContract()
{
    // A slow answer of the server lets the program's events run: the next turn comes after
    // this one, never inside it.
    m_timer.stop();
    bool more = false;
    {
        // The scope guard clears the flag whenever the block is left, whether by a normal exit or
        // an exception from step.
        m_stepping = true;
        const auto stepped = qScopeGuard([this] { m_stepping = false; });
        // The label names the contract about to be processed, together with the run's size.
        if (const BatchContract *next = m_run.next())
            lbl5->setText(QStringLiteral("%1  正在处理:%2,累计合同数：%3")
                              .arg(StatusCaption, next->htbh)
                              .arg(m_run.size()));
        // A false result means nothing is left to do, and the run ends through finish.
        more = m_run.step(*m_report);
    }
    if (!more) {
        finish();
        return;
    }
    cxProgressBar1->setValue(int(m_run.done()));
    m_timer.start();
}

void TFormPldy::finish()
{
    m_timer.stop();
    m_run.stop();
    cxButton1->setEnabled(true);
    cxButton2->setText(QStringLiteral("关闭"));
    QString error;
    // When the report cannot finish, the printed count is given as 0 and the error text is added
    // to the message.
    const bool finished = m_report->finish(this, &error);
    QStringList told{QStringLiteral("批量打印结束：%1 个合同，打印了 %2 份租费单。")
                         .arg(m_run.done())
                         .arg(finished ? m_report->printed() : 0)};
    if (!finished)
        told << QStringLiteral("PDF文件没有保存：%1").arg(error);
    told << m_run.failureText() << m_report->notes();
    // Removes the empty failure text and empty notes so the joined message has no blank lines.
    told.removeAll(QString());
    // An info box appears only when the report finished with no failures and no notes; anything
    // else becomes a warning.
    if (finished && m_run.failureText().isEmpty() && m_report->notes().isEmpty())
        Messages::info(this, told.join(u'\n'));
    else
        Messages::warning(this, told.join(u'\n'));
    // A close asked for during the run is carried out now that the run has ended.
    if (m_closeAfterRun)
        close();
}

void TFormPldy::closeOrStop()
{
    // During a run this only asks the run to stop; the next nextContract call then reaches finish.
    if (isRunning())
        m_run.stop();
    else
        close();
}

void TFormPldy::closeEvent(QCloseEvent *event)
{
    // The contract in hand is printed first; the window closes when the run has ended.
    if (isRunning()) {
        m_closeAfterRun = true;
        m_run.stop();
        // Ignoring the event keeps the window open until finish closes it.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
