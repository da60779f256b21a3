#pragma once

#include "memtable.h"

#include <QDate>
#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TFormHtDialog;
class TQLDBGrid;
class Tdata;

// "违约金明细": the late-payment penalty of one contract up to a settlement day, a row per
// cycle that charged more than 0 and a row per rent receipt; the footer holds the net.
class TFormWyj : public QWidget
{
    Q_OBJECT

public:
    explicit TFormWyj(Tdata &data, QWidget *parent = nullptr);

    QLineEdit *EditHtbh = nullptr; // "合同编号"
    QToolButton *btnPickHt = nullptr;
    QLabel *LabelKhmc = nullptr;   // after "单位名称："
    QLabel *LabelGcmc = nullptr;   // after "工程名称："
    QDateEdit *DateJsrq = nullptr; // "结算日期"
    QPushButton *btnRun = nullptr, *btnPrint = nullptr, *btnClose = nullptr;
    TQLDBGrid *Grid = nullptr;
    MemTable &MemData() { return m_rows; }

    void ChooseContract();
    void takeContract(int ht_bh, const QString &htbh, const QString &khqc, const QString &gcmc,
                      const QString &htlx);
    void RunClick(); // "统计"
    void PrintClick();
    void DesignClick();

private:
    void handReport();

    Tdata &m_data;
    TFormHtDialog *m_picker = nullptr;
    int m_htBh = 0;
    QString m_htbh, m_khqc, m_gcmc, m_htlx;
    QDate m_settled; // of the last "统计"
    MemTable m_rows;
};
