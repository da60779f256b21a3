/*
 * Declares the loss bill window, which owns its LossBill and shows it. The public constructor
 * makes the bill; the private one takes ownership of it, so the DocumentWindow base can be bound
 * to the bill first. The widgets are public so other code and tests can reach them. The short
 * public methods forward to DocumentWindow's protected click handlers. The protected overrides are
 * the hooks DocumentWindow calls around loading, saving, removal, new bills and finding.
 */
#pragma once

#include "contractchoice.h"
#include "documentwindow.h"
#include "lossbill.h"

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TFormF_print;
class TFormSelectDjbh;
class Tdata;
class TQLDBGrid;
class WarehouseLookup;

// "丢赔管理": one contract's loss and compensation bill; the rules live in LossBill.
class TFormDpgl : public DocumentWindow
{
    Q_OBJECT
public:
    explicit TFormDpgl(Tdata &data, QWidget *parent = nullptr);
    ~TFormDpgl() override = default;

    // The bill lives as long as the window does.
    LossBill &bill() { return *m_bill; }
    void LoadBill(int djBh);

    QGroupBox *HeaderGroup = nullptr;
    QLineEdit *EditHtbh = nullptr;      // "合同编号"
    QLineEdit *EditDwmc = nullptr;      // "单位名称"
    QLineEdit *EditGcmc = nullptr;      // "工程名称"
    WarehouseLookup *ComboCk = nullptr; // "仓库"
    QLineEdit *EditJsr = nullptr;       // "经手人"
    QDateEdit *DateRq = nullptr;        // "日期"
    QLineEdit *EditBz = nullptr;        // "备注"
    QLineEdit *EditTpbh = nullptr;      // "编号"
    QPushButton *btnQuery = nullptr, *btnNew = nullptr, *btnDelete = nullptr;
    QPushButton *btnSave = nullptr, *btnClose = nullptr, *btnPreview = nullptr;
    QPushButton *btnList = nullptr, *btnDesign = nullptr, *btnChange = nullptr;
    QCheckBox *CheckAll = nullptr; // "全部赔偿"
    TQLDBGrid *Grid = nullptr;

    // Unsaved changes are judged by the bill, not by the widgets.
    bool dataChanged() const { return m_bill->changed(); }

    void PickContract();
    void PickPerson();
    void Save() { saveClick(); }
    void Delete() { removeClick(); }
    void Change() { modifyClick(); }
    void NewBill() { newClick(); }
    void QueryBills() { find(); }
    void Preview() { previewClick(); }
    void Design() { designClick(); }
    void LossList();

    // How the grid printer's preview is shown; tests answer in place of the operator.
    std::function<void(TFormF_print &)> showPrinter;

protected:
    void showState() override;
    void find() override;
    void beforeSave() override;
    void saved() override;
    void removed() override;
    void startedNew() override;
    // Preview is offered only while the bill's header data set holds a row.
    bool previewable() const override { return !m_bill->ADO_zz().isEmpty(); }
    void setUpOverQuantityList(TFormClhsdy &list) override;

private:
    TFormDpgl(std::unique_ptr<LossBill> bill, Tdata &data, QWidget *parent);
    void showDay();

    // Owns the bill the base class refers to.
    std::unique_ptr<LossBill> m_bill;
    ContractPicking m_contracts;
    // Made by the first find and reused after that; as a Qt child of the window it is deleted with
    // the window.
    TFormSelectDjbh *m_billPicker = nullptr;
};
