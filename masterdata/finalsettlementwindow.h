#pragma once

#include "contractchoice.h"
#include "finalsettlement.h"
#include "memtable.h"

#include <QWidget>

class DataSet;
class QCheckBox;
class QDateEdit;
class QPushButton;
class TFormF_print;
class TQLDBGrid;
class Tdata;

// "合同总结帐": the final settlement of one contract, its print and its save.
class TFormhtzjz : public QWidget
{
    Q_OBJECT

public:
    TFormhtzjz(Tdata &data, const TakeoverFeeConfig &takeover, QWidget *parent = nullptr);

    ContractChoice *Contract = nullptr; // "合同编号", "单位名称：", "工程名称："
    QDateEdit *DateJsrq = nullptr;      // "结帐日期"
    QCheckBox *CheckStorageValue = nullptr, *CheckMaterialLoss = nullptr,
              *CheckStorageRent = nullptr, *CheckDeposit = nullptr;
    QPushButton *btnSettle = nullptr, *btnPrint = nullptr, *btnSave = nullptr, *btnClose = nullptr;
    TQLDBGrid *Grid = nullptr;
    MemTable &zfd() { return m_rows; }
    const finalsettlement::Statement &statement() const { return m_settlement.statement(); }

    void ContractPicked();
    void SettleClick(); // "结算"
    void PrintClick();  // "打印"
    bool SaveClick();   // "保存结算": true when saved
    // The print of the last "结算" handed to a grid printer; false when there is none.
    bool PreparePrint(TFormF_print &printer);

private:
    void showOptions(const finalsettlement::Options &options);
    void showStatement();

    Tdata &m_data;
    finalsettlement::Calculator m_calculator;
    finalsettlement::Settlement m_settlement;
    MemTable m_rows;
};
