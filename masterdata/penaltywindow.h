#pragma once

#include "contractchoice.h"
#include "memtable.h"

#include <QDate>
#include <QWidget>

class QDateEdit;
class QPushButton;
class TQLDBGrid;
class Tdata;

// "违约金明细": the late-payment penalty of one contract up to a settlement day, a row per
// cycle that charged more than 0 and a row per rent receipt; the footer holds the net.
class TFormWyj : public QWidget
{
    Q_OBJECT

public:
    explicit TFormWyj(Tdata &data, QWidget *parent = nullptr);

    ContractChoice *Contract = nullptr; // "合同编号", "单位名称：", "工程名称："
    QDateEdit *DateJsrq = nullptr;      // "结算日期"
    QPushButton *btnRun = nullptr, *btnPrint = nullptr, *btnClose = nullptr;
    TQLDBGrid *Grid = nullptr;
    MemTable &MemData() { return m_rows; }

    void RunClick(); // "统计"
    void PrintClick();
    void DesignClick();

private:
    void handReport();

    Tdata &m_data;
    QDate m_settled; // of the last "统计"
    MemTable m_rows;
};
