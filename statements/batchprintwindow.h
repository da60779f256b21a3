#pragma once

#include "batchprint.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class BatchReport;
class Tdata;

// "租费单批量打印": prints the rent statements of the chosen contracts in one run, one contract
// per turn of the event loop, so that "停止" (the close button during a run) is heard before
// the next contract. The operator chooses once where the run goes (the printer, a PDF file or
// the preview); the end of the run says how many printed and names the contracts that did
// not. The rules are BatchPrintRun's; the statements go through the report handed in.
class TFormPldy : public QWidget
{
    Q_OBJECT

public:
    TFormPldy(Tdata &data, QStringList &selectedContracts, std::unique_ptr<BatchReport> report,
              QWidget *parent = nullptr);
    ~TFormPldy() override;

    void chooseContracts(); // the ellipsis of "合同编号"
    void Run();             // "打印": asks where to, then runs
    bool isRunning() const { return m_timer.isActive() || m_stepping; }

    QComboBox *cxImageComboBox1 = nullptr; // "帐单格式"
    QDateEdit *cxDateEdit1 = nullptr;      // "开始日期"
    QDateEdit *cxDateEdit2 = nullptr;      // "结束日期"
    QLineEdit *cxButtonEdit1 = nullptr;    // "合同编号"
    QToolButton *Ellipsis = nullptr;
    QProgressBar *cxProgressBar1 = nullptr;
    QLabel *lbl5 = nullptr;                                 // "处理状态"
    QPushButton *cxButton1 = nullptr, *cxButton2 = nullptr; // "打印", "关闭" or "停止"

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void closeOrStop();
    void nextContract();
    void finish();
    bool chooseDestination();

    Tdata &m_data;
    QStringList &m_selected;
    std::unique_ptr<BatchReport> m_report;
    BatchPrintRun m_run;
    QTimer m_timer;
    bool m_stepping = false; // a contract is being worked on
    bool m_closeAfterRun = false;
};
