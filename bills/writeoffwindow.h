#pragma once

#include "contractchoice.h"
#include "decimaledit.h"
#include "documentwindow.h"
#include "materialwriteoff.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TFormF_print;
class TQLDBGrid;
class Tdata;
class WarehouseLookup;

// "赔偿金": the fee agreed for a group of ticked rows. It has no behaviour of its own: the
// write-off window presets its fields and reads them afterwards.
class TFormPcjgl : public QDialog
{
    Q_OBJECT
public:
    static constexpr int Charge = 6;   // "收赔偿金"
    static constexpr int NoCharge = 7; // "不收赔偿金"
    static constexpr int Cancel = 3;   // "取消"

    explicit TFormPcjgl(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;     // the prompt
    QComboBox *cbbClmc = nullptr; // "材料名称"
    DecimalEdit *edtDj = nullptr; // "单价", at the price's scale
    DecimalEdit *edtSl = nullptr; // "数量", at the quantity's scale
    QLineEdit *edtJe = nullptr;   // "金额", as the operator leaves it
};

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
    void LoadOutstanding();
    void btn1Click();              // the left grid's mode
    void ApplyWriteOff(bool move); // the two write-off commands
    void cxButton2Click();         // "保存折算"
    void cxButton5Click();         // "撤消折算"
    void cxButton3Click();         // "打印折算单"
    // The grid printer "993823" made ready with the contract's write-off lines; false when
    // there is nothing to print.
    bool PreparePrint(TFormF_print &printer);
    void ToggleLeftCheck(int row);
    void ToggleRightCheck(int row);
    void selectLeft(int index) { select(dxMem_Zc, index); }
    void selectRight(int index) { select(dxMem_wh, index); }

    LeftMode leftMode() const { return m_writeOff->leftMode(); }
    int groupNo() const { return m_writeOff->groupNo(); }
    const WriteOffPending &pending() const { return m_writeOff->pending(); }

protected:
    void showState() override;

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
    void pickContract();
    void setCommandsEnabled(bool enabled);
    void fillSelectCombos();
    void select(MemTable &table, int index);

    ContractPicking m_contracts;
    TQLDBGrid *m_printGrid = nullptr;
};
