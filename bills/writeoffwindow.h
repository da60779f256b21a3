#pragma once

#include "contractchoice.h"
#include "documentwindow.h"
#include "materialwriteoff.h"
#include "writeofffeedialog.h"

#include <QComboBox>
#include <functional>
#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormF_print;
class TQLDBGrid;
class Tdata;
class WarehouseLookup;

// "材料折算管理": the write-offs of one contract, from the outstanding quantities on both
// sides to the saved write-off with its generated bills. MaterialWriteOff holds the rules.
class TFormClzsgl : public DocumentWindow
{
    Q_OBJECT

public:
    explicit TFormClzsgl(Tdata &data, QWidget *parent = nullptr);
    ~TFormClzsgl() override;

    // Runs the fee dialog; tests answer it instead of an operator.
    std::function<int(TFormPcjgl &)> runDialog = [](TFormPcjgl &d) { return d.exec(); };

    // The contract as the picker hands it over; 0 clears it. Loads the grids.
    void takeContract(int htBh, const QString &htbh, const QString &khqc, const QString &gcmc,
                      const QString &htlx);
    void LoadOutstanding() { m_writeOff->loadOutstanding(); }
    void btn1Click() { m_writeOff->switchLeftMode(); } // the left grid's mode
    void ApplyWriteOff(bool move);                     // the two write-off commands
    void cxButton2Click() { saveClick(); }             // "保存折算"
    void cxButton5Click() { m_writeOff->undoAll(); }   // "撤消折算"
    void cxButton3Click();                             // "打印折算单"
    // The grid printer "993823" made ready with the contract's write-off lines; false when
    // there is nothing to print.
    bool PreparePrint(TFormF_print &printer);
    void ToggleLeftCheck(int row) { m_writeOff->toggle(dxMem_Zc, row); }
    void ToggleRightCheck(int row) { m_writeOff->toggle(dxMem_wh, row); }
    void selectLeft(int index) { m_writeOff->select(dxMem_Zc, index, cbb1->itemText(index)); }
    void selectRight(int index) { m_writeOff->select(dxMem_wh, index, cbb2->itemText(index)); }

    MaterialWriteOff &writeOff() { return *m_writeOff; }
    LeftMode leftMode() const { return m_writeOff->leftMode(); }
    int groupNo() const { return m_writeOff->groupNo(); }
    const WriteOffPending &pending() const { return m_writeOff->pending(); }

protected:
    void showState() override;
    void beforeSave() override;

private:
    TFormClzsgl(std::unique_ptr<MaterialWriteOff> writeOff, Tdata &data, QWidget *parent);

    std::unique_ptr<MaterialWriteOff> m_writeOff;

public:
    MemTable &dxMem_Zc = m_writeOff->leftRows();  // left: over-returned or stored
    MemTable &dxMem_wh = m_writeOff->rightRows(); // right: still out
    TQLDBGrid *QLDBGrid1 = nullptr;
    TQLDBGrid *QLDBGrid2 = nullptr;
    QDateEdit *edtRq = nullptr;        // "折算日期"
    QLabel *lblZsdbh = nullptr;        // "编号"
    WarehouseLookup *cbbCk = nullptr;  // "仓库"
    QLineEdit *edtHtbh = nullptr;      // "合同编号"
    QLabel *lblDwmc = nullptr;         // "单位名称"
    QLabel *lblGcmc = nullptr;         // "工程名称"
    QComboBox *cbb1 = nullptr;         // left "选择折算"
    QComboBox *cbb2 = nullptr;         // right "选择折算"
    QPushButton *btn1 = nullptr;       // "折算暂存材料" / "折算多收材料"
    QPushButton *btnMove = nullptr;    // "折算材料，并收赔偿费"
    QPushButton *btnFeeOnly = nullptr; // "只收赔偿费，不折算材料"
    QPushButton *cxButton5 = nullptr;  // "撤消折算"
    QPushButton *cxButton2 = nullptr;  // "保存折算"
    QPushButton *cxButton3 = nullptr;  // "打印折算单"

private:
    void setCommandsEnabled(bool enabled);

    ContractPicking m_contracts;
    TQLDBGrid *m_printGrid = nullptr;
};
