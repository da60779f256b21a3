#pragma once

#include "contractchoice.h"
#include "contractsuspension.h"
#include "memtable.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QPushButton;
class TQLDBGrid;
class Tdata;

// "合同报停管理": a suspension bill of one contract, its period and booking day, and the
// credit of every suspended material. The rules live in suspension::; the window only
// holds the choices and shows the rows.
class TFormHtPtGL : public QWidget
{
    Q_OBJECT

public:
    explicit TFormHtPtGL(Tdata &data, QWidget *parent = nullptr);

    ContractChoice *Contract = nullptr; // "合同编号", "客户名称", "工程名称"
    QDateEdit *DateStart = nullptr;     // "报停开始日期"
    QDateEdit *DateEnd = nullptr;       // "报停结束日期"
    QDateEdit *DateBooked = nullptr;    // "报停记帐日期", empty until a contract is chosen
    QComboBox *ComboRatio = nullptr;    // "报停收费比例"
    QPushButton *btnUndo = nullptr;     // "撤消报停"
    QPushButton *btnCompute = nullptr;  // "报停"
    QPushButton *btnSave = nullptr;     // "保存报停"
    QPushButton *btnLoad = nullptr;     // "调出报停"
    QPushButton *btnPrint = nullptr;    // "打印"
    QPushButton *btnCancel = nullptr;   // "放弃报停"
    TQLDBGrid *Grid = nullptr;
    MemTable &Rows() { return m_rows; }

    void LoadContractSuspensions();
    void LoadSuspension(int id);
    void ToggleCheck(int row);
    void ComputeClick();
    // Answers whether the bill was saved (the window then closes).
    bool SaveClick();
    void UndoClick();
    void PrintClick();
    void DesignClick();
    int loadedBill() const { return m_draft.bill.id; }

private:
    void showRows();
    void handReport();
    // Tells the operator that the suspension shown holds a credit that is not a number.
    void tellUnreadableFigures(int id);

    Tdata &m_data;
    suspension::Draft m_draft;
    suspension::BillSave m_save; // its key renewed with each bill shown
    MemTable m_rows;
};
